#pragma once
// Inside the first-arrival picker: what its stages found in one trace, for tuning it.

#include "AutoPicker.h"

namespace vardex::detail {

struct PickDiagnostics {
    int coarse = -1;  // first sample of the window that rose above the noise
    int window = 0;   // its length
    double gain = 0;  // AIC gain of the split, per independent sample
    double swing = 0; // largest smoothed swing after the onset over the smoothed noise
    double kappa = 1;
    double backZ = 0, backZExpected = 0, backPk = 0, backPredicted = 0;
    double terms[3] = {0, 0, 0}; // quality terms: gain, swing, AIC depth
    int aic = -1;                // AIC minimum
    double lobe = -1;            // start of the earliest lobe followed back
    int lobesBack = 0;           // lobes followed back from the first clear one
    double firstLobe = -1;       // start of the first clear lobe
    double partial = -1;         // the start after a partial lobe before the earliest one
    double period = 0;           // of the arrival, samples
    double burstZ = 0;           // energy after the onset over the quiet mean, in its scatter
    double burstOverNoise = -1;  // ... over the strongest as long window of noise (-1: none)
    int clearLobes = 0;          // clear lobes growing in a row from the first clear one
    double fitAt = -1, fitBend = 0, fitAtStart = 0; // the build-up fit (-1: not tried)
};

// `relaxed`: a re-pick inside a window where the neighbours say the arrival is.
WavePick pickCore(const std::uint8_t* wave, const PickerSettings& settings, double from, double to,
                  bool relaxed, PickDiagnostics* diag);

} // namespace vardex::detail
