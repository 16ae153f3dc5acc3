#pragma once
// What the view framework asks of a variant beyond the operations of the
// data-model object: the current value/quantity/price factor of each family.
// The variant document implements it; a view manager reaches it by a cross
// cast from the variant it owns.

class TViewedProject
{
public:
    virtual ~TViewedProject() = default;
    // The factor of a family, -1 when the variant has no such family.
    virtual int GetActiveFactors(int FamilyNo) = 0;
    // Stored only when the family exists.
    virtual void SetActiveFactors(int FamilyNo, int Value) = 0;
};
