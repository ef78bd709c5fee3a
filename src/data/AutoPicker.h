#pragma once
// Automatic first-arrival picking (自动判读首波): finds in each point's received waveform
// the sample where the first arrival departs from the noise, and the sound time (声时)
// it stands for.
//
// One trace at a time, as the field does it:
//  1. the start of the trace is blanked (transmitter crosstalk, electrical spikes);
//  2. a coarse onset is where the signal first stands clearly above the noise: the energies of
//     short blocks, each about a baseline fitted to the blocks before it (so the zero line's
//     DC offset and slow hum drop out), split by the Akaike information criterion (AIC) into a
//     quiet and a loud part, the split moved back over blocks that stand clearly above the
//     quiet ones; how much the split gains, in units of the noise's own scatter, says whether
//     there is an arrival at all;
//  3. the AIC on the samples, in a window around the coarse onset, refines it, and the first
//     cycles of the wavelet are followed back (a half-sine matched to each earlier half cycle,
//     a weak one confirmed by the AIC; a partial half cycle, where the carrier was not at zero
//     when the wave began, by its summed samples) to where the wave first departs from the
//     noise. The period comes from the widths of the strongest lobes about the first clear one
//     (a short pulse has no cycles to count). A carrier's zero crossings are half a period apart
//     under any envelope: where the first lobes of a growing arrival of a long period are much
//     wider of one sign than of the other, its first half cycle, at the end of the blocks the
//     baseline was fitted to, tilted the zero line; the baseline is fitted again to the blocks
//     before that half cycle, and kept where it evens the lobes out;
//  4. a gradual onset, whose first cycles may lie under the noise: while the envelope of the
//     first clear cycles still grows, the straight line through their swings is followed back
//     to where it meets zero, as far as the trace there (about a zero line fitted afresh just
//     before) makes that ramp likelier than noise alone. A build-up over more than a period
//     (three clear lobes growing in a row, each on the one before it of its own sign, as a zero
//     line a little off makes neighbouring lobes unequal) is fitted instead: a carrier of the
//     arrival's period under an envelope that leaves zero with a finite slope and may bend
//     over, least squares against noise alone before it; where it leaves zero is the onset,
//     while it bends no more than to flatten at the strongest lobe and is still weak enough
//     where the lobes followed back ended for the cycles before to lie under the noise;
//  5. a burst of noise is no arrival: over three periods from the onset the blocks' mean energy
//     must stand out of the quiet blocks' mean by several of its own standard deviations (from
//     the quiet blocks' scatter and the correlation of neighbouring ones, so that band-passed
//     and heavy-tailed noise count for what they are) and, where the quiet part is long enough,
//     above the strongest window as long within it;
//  6. the pick is scored from 0 to 1 (how far the arrival stands out of the noise, the swing
//     of its first cycles, the sharpness of the AIC minimum; halved where a growing envelope
//     points well before the pick and the trace can neither confirm nor refute it, or where an
//     envelope growing straight to the strongest swing would leave the first cycles under the
//     noise for more than a quarter period).
// Over a profile each pick is then checked against its neighbours (a running median of the
// sound times along the depth, or across the grid of a member): an outlier is picked again
// inside a narrowed window around the median, and agreement with the neighbours enters the
// score.
//
// Plain C++, no Qt, no state: the same waveforms and settings give the same picks.

#include <cstdint>
#include <vector>

#include "CProfile.h"

namespace vardex {

// Each pick's verdict is a PickStatus (MeasPoint.h): Picked, Unreliable (a pick stored but the
// engineer should look: a low score) or NoSignal (no arrival found: the point's sound time
// stays); the picker never gives None. pickStatusName (AnalysisFile.h) names them.

struct PickerSettings {
    // Share of the samples blanked at the start of every trace (0 .. 0.5).
    double blankShare = 0.05;
    // The evidence an arrival needs (a factor on the thresholds of its gain over the noise and
    // of its swing, 0.25 .. 4): below 1 weaker arrivals are found, and more noise is taken
    // for one.
    double evidence = 1.0;
    // Picks scoring below this are unreliable (0 .. 1).
    double reliableQuality = 0.5;
    // Points on each side whose sound times make the running median (0: no neighbour check).
    int neighbourWindow = 4;
    // A pick further from the running median than this many periods of its wave (and than
    // the neighbours' own spread) is an outlier and is picked again near the median.
    double outlierPeriods = 0.75;
    // Threads for many points (each trace is picked on its own, so any number gives the same
    // picks): 0 picks a few when there are thousands of points, 1 keeps to the caller's thread.
    int threads = 0;
};

// The pick of one trace; sample indexes count from the trace's first sample.
struct WavePick {
    PickStatus status = PickStatus::NoSignal;
    double sample = -1;  // fractional sample index of the first arrival; -1 with no signal
    double quality = 0;  // 0 .. 1
    double snrDb = 0;    // estimated peak of the first cycles over the noise RMS
    double period = 0;   // estimated main period of the arrival, samples
    double noiseRms = 0; // of the samples before the arrival, counts
};

// Picks one trace of kWaveSamples unsigned samples (zero line 127.5) on its own.
WavePick pickWave(const std::uint8_t* wave, const PickerSettings& settings = {});

// The same, the onset looked for only in [from, to) (sample indexes): the noise is measured
// before `from`, and a weaker arrival counts than in an open search.
WavePick pickWaveIn(const std::uint8_t* wave, double from, double to,
                    const PickerSettings& settings = {});

// sample index = (timeCorrection + soundTime − 30) / samplingPeriod + waveDelay, and back.
double sampleForSoundTime(double soundTime, double timeCorrection, double samplingPeriod,
                          int waveDelay);
float soundTimeForSample(double sample, double timeCorrection, double samplingPeriod,
                         int waveDelay);

struct PointPick {
    int point = 0; // index into the profile's points
    PickStatus status = PickStatus::NoSignal;
    double sample = -1;          // picked sample index; -1 with no signal
    float soundTime = 0;         // the sound time the pick stands for; with no signal, the
                                 // point's own (unchanged) sound time
    float previousSoundTime = 0; // the point's sound time before picking
    double quality = 0;          // 0 .. 1
};

struct PickSummary {
    int picked = 0;
    int unreliable = 0;
    int noSignal = 0;
    int total() const { return picked + unreliable + noSignal; }
};

struct ProfilePicks {
    std::vector<PointPick> points; // in the order the points were asked for
    PickSummary summary;
};

// Every point of the profile.
ProfilePicks pickProfile(const CProfile& profile, const PickerSettings& settings = {});
// Points first .. last (indexes, both included, held to the profile).
ProfilePicks pickPointRange(const CProfile& profile, int first, int last,
                            const PickerSettings& settings = {});
// The listed points (indexes; ones outside the profile and repeats are left out). Points
// not listed still serve as neighbours with the sound times they have.
ProfilePicks pickPoints(const CProfile& profile, const std::vector<int>& indices,
                        const PickerSettings& settings = {});

} // namespace vardex
