#pragma once
// Kinds of activity of an enterprise (the variant's `EntType`). The ordinals are
// stored in files and records, so the order is fixed.

#include <QtGlobal>

enum TCalcType : quint8 {
    etNONE = 0,
    etPRODUCTION = 1,
    etTRADE = 2,
    etSERVICE = 3,
    etAGRO = 4,
    etRESERVE = 5,
    etFOOD = 6,
    etOTHER = 7,
    etSIMPLE = 8,
};
