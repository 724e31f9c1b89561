#include "engine/Log.h"
int main() { Log::Info("tensewalk"); return 0; }
