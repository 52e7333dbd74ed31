// Where things stand on the playfield and how far they move, in surface
// coordinates: x from the left edge, y up from the bottom edge, a sprite
// drawn at (x, y) covering the rows from y up. The built-in player reads them
// too, so what it expects is what the game does.
#pragma once

#include "resources/ids.h"

// The cannon: its row, its picture's size and its pace. A step is taken while
// its left edge stays right of the bound and left of the playfield's right
// edge, so it may overhang on the right.
constexpr int CANNON_Y = 48;
constexpr int CANNON_WIDTH = 32;
constexpr int CANNON_HEIGHT = 20;
constexpr int CANNON_TOP = CANNON_Y + CANNON_HEIGHT; // the first row above it
constexpr int CANNON_STEP = 4;
constexpr int CANNON_LEFT_BOUND = 4;

// The formation's cells: a cell's corner is (fleetX + CELL_WIDTH * column,
// fleetY - CELL_HEIGHT * row), each invader's picture fills its cell.
constexpr int CELL_WIDTH = 32;
constexpr int CELL_HEIGHT = 28;
constexpr int FLEET_SIDE_STEP = 6; // one sideways step of the march

// The shot and the bombs share one picture, and its black twin erases them.
constexpr int SHOT_WIDTH = 2;
constexpr int SHOT_HEIGHT = 5;
constexpr int SHOT_START_Y = CANNON_TOP; // just above the cannon's picture
constexpr int SHOT_STEP = 8;             // up, each tick
constexpr int BOMB_FALL = 4;             // down, each step

// The three shields, their bottom row above the cannon's.
constexpr int SHIELD_Y = 96;
constexpr int SHIELD_WIDTH = 48;
constexpr int SHIELD_HEIGHT = 32;
constexpr int SHIELD_FIRST_X = 68;
constexpr int SHIELD_PITCH = 137;

// The mystery ship's row: a shot above it can only hit the ship.
constexpr int SAUCER_Y = 376;
constexpr int SAUCER_STEP = 2; // to the left, each tick it flies
