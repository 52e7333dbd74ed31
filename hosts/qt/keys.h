// Qt's key codes turned into the platform's virtual-key codes.
#pragma once

// 0 when the key has no virtual-key code the game could use.
int QtVirtualKey(int qtKey, bool keypad);
