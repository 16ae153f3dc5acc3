#pragma once
// The partner windows under their view kinds.

void RegisterPartnerViews();
