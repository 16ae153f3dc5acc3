/*
 * Defines the shared version number; its initial 0 makes ReadingFormatVersion answer 36.
 */
#include "core/StreamFormat.h"

qint32 StreamFormatVersion = 0;
