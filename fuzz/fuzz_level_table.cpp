// A level table from arbitrary text: parsing never crashes, and every price question of a table
// that loads gives a number (no trap, no overflow into undefined behaviour).
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/Log.h"
#include "game/LevelTable.h"
#include "math/MathUtility.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LogCapture quiet;
  auto table = LevelTable::Parse(std::string((const char*)data, size), "LevelTables/Fuzz");
  if (!table) return 0;
  SaveData save;
  for (int level : {0, 1, 1000, 2147483647}) {
    save.OverrideLevelIndex(level);
    double reward = MathUtility::RoundForMoney(100 * MathUtility::ApproxExp2(table->InflationRatio() * level));
    save.AddMoney(reward);
    if (!std::isfinite(table->CalcRewardedValue(level)) || !std::isfinite(save.Money())) __builtin_trap();
    table->HasBuyableItem(save);
    table->NeedsLoadingRewarded(save, 1.25);
    for (const LevelTable::Man& m : table->Men()) {
      save.UnlockMan(m.Name());
      save.SpendMoney(table->GetNextManPrice(m, save));
    }
    (void)table->LevelPath(level);
    (void)table->LevelPath(-level);
  }
  return 0;
}
