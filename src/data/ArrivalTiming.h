#pragma once
// Where a first arrival stands in a point's waveform. The instrument's time axis runs 30 us
// ahead of its recording: a sound time t (the correction already subtracted) lies at the
// sample index (timeCorrection + t − 30) / samplingPeriod + waveDelay. The single-wave
// area's arrival marker and its first-arrival click, and the simulator's waveforms, all
// use this mapping and its inverse.

namespace vardex {

// Microseconds by which the instrument's zero time precedes the first stored sample.
constexpr double kArrivalLeadUs = 30.0;

// The sample index of sound time soundTime before the wave delay is added:
// (timeCorrection + soundTime − 30) / period, in double precision.
inline double arrivalSamples(double timeCorrection, double soundTime, double period) {
    return (timeCorrection + soundTime - kArrivalLeadUs) / period;
}

// The sound time at samples samples after the wave delay: period × samples − timeCorrection
// + 30, the inverse of arrivalSamples.
inline double soundTimeAtSamples(double samples, double period, double timeCorrection) {
    return period * samples - timeCorrection + kArrivalLeadUs;
}

} // namespace vardex
