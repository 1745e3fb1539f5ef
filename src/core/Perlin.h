#pragma once
// Two-dimensional gradient noise for terrain and other slow variation.

namespace mm {

// Smooth noise over the plane, in [0, 1]: 0.5 at every integer lattice point, drifting
// toward 0 or 1 between them. The gradients repeat every 256 units on each axis. The same
// inputs give the same value on every run and platform; there is no state.
// Non-finite inputs have no lattice cell and give NaN.
float PerlinNoise(float x, float y);

}  // namespace mm
