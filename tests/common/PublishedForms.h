#pragma once
// The line codes of the published balance sheet (form No. 1) and income
// statement (form No. 2) of each edition, in the order of the printed form,
// with the detail lines of the extended views left out.

#include <vector>

namespace PublishedForms {

// The forms of 1996 to 1999: losses are a section of the assets, the
// balance totals are 399 and 699.
inline const std::vector<int> kBalance1996 = {
    110, 111, 112, 120, 121, 122, 130, 140, 141, 142, 143, 144, 145, 150, 190, 210, 211, 212, 213, 214,
    215, 216, 217, 218, 220, 230, 231, 232, 233, 234, 235, 240, 241, 242, 243, 244, 245, 246, 250, 251,
    252, 253, 260, 261, 262, 263, 264, 270, 290, 310, 320, 390, 399, 410, 420, 430, 431, 432, 440, 450,
    460, 470, 480, 490, 510, 511, 512, 520, 590, 610, 611, 612, 620, 621, 622, 623, 624, 625, 626, 627,
    628, 630, 640, 650, 660, 670, 690, 699};
// The income statements of 1996 to 2003 end with the breakdown of particular
// profits and losses (codes 210 to 260), a profit and a loss on each row.
inline const std::vector<int> kIncome1996 = {10,  20,  30,  40,  50,  60,  70,  80,  90,  100, 110, 120,
                                             130, 140, 150, 160, 170, 210, 220, 230, 240, 250, 260};

// The forms of 1 April 2000 to 2003: three sections of liabilities, totals 300 and 700.
inline const std::vector<int> kBalance2000 = {
    110, 111, 112, 113, 120, 121, 122, 130, 135, 136, 137, 140, 141, 142, 143, 144, 145, 150, 190, 210,
    211, 212, 213, 214, 215, 216, 217, 220, 230, 231, 232, 233, 234, 235, 240, 241, 242, 243, 244, 245,
    246, 250, 251, 252, 253, 260, 270, 290, 300, 410, 420, 430, 431, 432, 440, 450, 460, 465, 470, 475,
    490, 510, 511, 512, 520, 590, 610, 611, 612, 620, 621, 622, 623, 624, 625, 626, 627, 628, 630, 640,
    650, 660, 690, 700};
inline const std::vector<int> kIncome2000 = {10,  20,  29,  30,  40,  50,  60,  70,  80,  90,  100, 120,
                                             130, 140, 150, 160, 170, 180, 190, 210, 220, 230, 240, 250, 260};

inline const std::vector<int> kBalance2004 = {110, 120, 130, 135, 140, 145, 150, 190, 210, 211, 212, 213, 214,
                                              215, 216, 217, 220, 230, 231, 240, 241, 250, 260, 270, 290, 300,
                                              410, 411, 420, 430, 431, 432, 470, 490, 510, 515, 520, 590, 610,
                                              620, 621, 622, 623, 624, 625, 630, 640, 650, 660, 690, 700};
// The breakdown of particular profits and losses carries on to the 2010
// annual report, as codes 230 to 280.
inline const std::vector<int> kIncome2004 = {10,  20,  29,  30,  40,  50,  60,  70,  80,  90,  100, 120, 130, 140,
                                             141, 142, 150, 190, 200, 201, 202, 230, 240, 250, 260, 270, 280};
// From 2007 the other income and expenses are no longer split by kind.
inline const std::vector<int> kIncome2007 = {10,  20,  29,  30,  40,  50,  60,  70,  80,  90,  100, 140,
                                             141, 142, 150, 190, 200, 201, 202, 230, 240, 250, 260, 270, 280};

inline const std::vector<int> kBalance2011 = {1110, 1120, 1130, 1140, 1150, 1160, 1170, 1100, 1210, 1220, 1230, 1240,
                                              1250, 1260, 1200, 1600, 1310, 1320, 1340, 1350, 1360, 1370, 1300, 1410,
                                              1420, 1430, 1450, 1400, 1510, 1520, 1530, 1540, 1550, 1500, 1700};
// With the exploration assets added in section I.
inline const std::vector<int> kBalance2012 = {1110, 1120, 1130, 1140, 1150, 1160, 1170, 1180, 1190, 1100, 1210, 1220,
                                              1230, 1240, 1250, 1260, 1200, 1600, 1310, 1320, 1340, 1350, 1360, 1370,
                                              1300, 1410, 1420, 1430, 1450, 1400, 1510, 1520, 1530, 1540, 1550, 1500,
                                              1700};
inline const std::vector<int> kIncome2011 = {2110, 2120, 2100, 2210, 2220, 2200, 2310, 2320, 2330, 2340, 2350, 2300,
                                             2410, 2421, 2430, 2450, 2460, 2400, 2510, 2520, 2500, 2900, 2910};

// The forms of small enterprises.
inline const std::vector<int> kSmallBalance2011 = {1150, 1170, 1210, 1250, 1230, 1600, 1300,
                                                   1410, 1450, 1510, 1520, 1550, 1700};
inline const std::vector<int> kSmallIncome2011 = {2110, 2120, 2330, 2340, 2350, 2410, 2400};

} // namespace PublishedForms
