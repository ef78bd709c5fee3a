#pragma once
// The fifteen statistics of a test. The frequency block puts its critical value first.
// A cache of the points and the judgment mode, valid after CProfile::recompute().

namespace vardex {

struct ProfileStats {
    float velocityMean = 0; // 声速 平均值, km/s
    float velocityStdDev = 0;
    float velocityCv = 0;
    float velocityCritical = 0;
    float velocityAdjacent = 0;
    float amplitudeMean = 0; // 幅度 平均值, dB
    float amplitudeStdDev = 0;
    float amplitudeCv = 0;
    float amplitudeCritical = 0;
    float amplitudeAdjacent = 0;
    float frequencyCritical = 0; // 频率 临界值, kHz
    float frequencyMean = 0;
    float frequencyStdDev = 0;
    float frequencyCv = 0;
    float frequencyAdjacent = 0;
};

} // namespace vardex
