#pragma once
// The statistics of one quantity (velocity, amplitude or frequency) over the points that
// have a first arrival, and the tabulated coefficients of the built-in judgment.

namespace vardex {

// Which coefficient table lambdaCoefficient reads.
enum LambdaTable {
    kCriticalTable = 1,       // critical value
    kAdjacentSingleTable = 2, // adjacent-point value, single-column test
    kAdjacentGridTable = 3,   // adjacent-point value, grid test
};

struct BasicStats {
    float mean = 0;
    float stdDev = 0;
    float cv = 0; // coefficient of variation, stdDev / mean (0 when the mean is 0)
};

struct IterativeStats {
    float mean = 0;
    float stdDev = 0;
    float cv = 0;
    float critical = 0;
    float adjacent = 0;
};

// λ for k values, linearly interpolated between the tabulated sample counts 20 ... 160.
float lambdaCoefficient(int k, int table);

// Mean, standard deviation (divisor n - 1) and coefficient of variation of values[0..n).
// Sorts the values in place, largest first.
BasicStats basicStats(float* values, int n);

// The built-in judgment: starting from the values above limit, values are removed or
// added at the small end until the set's smallest value lies just above its critical
// value mean - λ1(k)·stdDev. Sorts in place, largest first. With fewer than three values
// in the final set every result is 0. gridTest chooses the adjacent-point table.
IterativeStats iterativeStats(float* values, int n, float limit, bool gridTest);

} // namespace vardex
