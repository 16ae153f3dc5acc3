#pragma once
// Files of format 13 and before keep the investments put into service as rows
// of the investment family; reading such a file moves them to the fixed-assets
// family. The conversion runs once, by whichever of the two families is read
// second, and needs both.

class TFundsFamily;
class TInvestFamily;

void ConvertOldInvestments(TInvestFamily *Invest, TFundsFamily *Funds);

// The conversion with the other family of the variant, when the variant has it.
void ConvertOldInvestmentsWith(TInvestFamily *Invest);
void ConvertOldInvestmentsWith(TFundsFamily *Funds);
