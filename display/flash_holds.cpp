// The show's flash holds on the raster scan, made from its flash report
// (tests/app/flash_report_test.cpp makes them again and compares).
#include "display/flash_reducer.h"

namespace tarvel {
namespace {

constexpr RefreshSpan kShowHolds[] = {
    {1, 27},      {326, 329},   {568, 571},     {919, 922},     {1265, 1271},
    {2095, 2101}, {3199, 3205}, {4105, 4112},   {5087, 5093},   {6692, 6756},
    {8479, 8485}, {9445, 9452}, {10723, 10729}, {11950, 12014}, {15266, 15327},
};

}  // namespace

std::span<const RefreshSpan> ShowFlashHolds() {
  return kShowHolds;
}

}  // namespace tarvel
