/*
 * Replaces a zero density or sample count with a usable value, in new records and ones just read.
 */
#include "framework/SystemServiceSaveData.h"

namespace Velbo::HyperCasual {

SystemServiceSaveData::SystemServiceSaveData(float defaultUrpDpi, bool shadowCascade) {
  if (msaa == 0) msaa = 1;
  if (urpDpi == 0) urpDpi = defaultUrpDpi;
  shadowCascadeEnabled = shadowCascade;
}

void SystemServiceSaveData::ApplyReadFixUps(float defaultUrpDpi) {
  if (msaa == 0) msaa = 1;
  // An absent urpDpi also arrives here as 0, its initial value; a stored 320 stays.
  if (urpDpi == 0) urpDpi = defaultUrpDpi;
}

}  // namespace Velbo::HyperCasual
