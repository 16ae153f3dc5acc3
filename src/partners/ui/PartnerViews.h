#pragma once
// The partner windows under their view kinds, and the goods dialogs in
// their slots of the item entry routines.

void RegisterPartnerViews();
