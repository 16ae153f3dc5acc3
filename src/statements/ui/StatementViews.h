#pragma once
// Registers the statement input windows under their view kinds; called at
// start-up and by the tests (registering twice does nothing more).
void RegisterStatementViews();
