#pragma once
// The wave as a text file ("保存波形数据"): the 512 samples, each as "%4d" and two spaces, 20
// to a line (a line break before every sample whose index is a non-zero multiple of 20), and
// no line break after the last: 26 lines, the last of 12 samples.

#include <string>

#include "MeasPoint.h"
#include "WriteResult.h"

class QString;

namespace vardex {

class CProfile;

std::string waveText(const std::uint8_t (&wave)[kWaveSamples]);

// The file the text goes to: the chosen name without its folder and without its extension,
// followed by ".txt", in the chosen folder ("/d/wave.dat" and "/d/wave" both give "/d/wave.txt").
QString waveTextFilePath(const QString& chosenPath);

// Writes the current point's wave of profile (which may be null) to path, replacing any file
// there, through OutputFile (see AtomicFile.h): the text replaces a file only once it is
// complete. Done (the samples, or an empty file when there is no current point), or the
// failure with its kind and message.
WriteResult writeWaveTextFile(const CProfile* profile, const QString& path);

} // namespace vardex
