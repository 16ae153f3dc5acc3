#pragma once
// Files of format 13 and before keep the investments put into service as rows
// of the investment family; reading such a file moves them to the fixed-assets
// family. The conversion runs once, by whichever of the two families is read
// second, and needs both. It knows the two families by their class names
// (TInvestFamily, TFundsFamily), so that each family's unit calls it without
// the other's.

class TTreeFamily;

void ConvertOldInvestments(TTreeFamily *Invest, TTreeFamily *Funds);

// The conversion with the other family of the variant, when the variant has
// it; Family is the investment or the fixed-assets family just read.
void ConvertOldInvestmentsWith(TTreeFamily *Family);
