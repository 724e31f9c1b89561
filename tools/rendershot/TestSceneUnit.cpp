// Compiles the app's test scene into this tool.
#include "../../apps/tensewalk/TestScene.cpp"
