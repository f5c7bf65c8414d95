// Colours of the host quote resource for the current colour style.
#pragma once

namespace Quillon {
namespace ORB {
namespace VERDAN {

// Style 2 is the light style; every other style the dark one.
void ApplyQuoteColours(int styleNumber);

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
