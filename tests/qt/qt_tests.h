// Each suite runs its QTest class and returns the number of failed cases.
#pragma once

int RunQtUnitTests(int argc, char** argv);
int RunQtWindowTests(int argc, char** argv);
int RunQtProgramTests(int argc, char** argv);
int RunQtGamepadTests(int argc, char** argv);
int RunQtComfortTests(int argc, char** argv);
int RunQtStoreTests(int argc, char** argv);
int RunQtScoreUnitsTests(int argc, char** argv);
int RunQtScoresTests(int argc, char** argv);
