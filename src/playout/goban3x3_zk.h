#pragma once
// Sort keys of the 3x3 pattern family: a value and a small index packed into one floating-point
// key, so that sorting keys in ascending order puts larger values first, ties by smaller index.
// Free functions without state; any thread.

namespace Zelk {

// floor((40 - value) * 1024) + index / 1024; index in 0..1023.
long double packValueAndIndex(int index, double value);
// The value of a key, to 1/1024: 40 - floor(key) / 1024.
long double unpackValue(double key);
// The index of a key: floor((key - floor(key)) * 1024).
int unpackIndex(double key);

} // namespace Zelk
