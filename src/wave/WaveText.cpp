/*
 * Formats the current point's samples as text and hands them to an output file whose commit
 * reports the result.
 */
#include "WaveText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include "AtomicFile.h"
#include "CProfile.h"
#include "TextFormat.h"

namespace vardex {

std::string waveText(const std::uint8_t (&wave)[kWaveSamples]) {
    std::string text;
    // Exact for three-digit samples: 512 × 6 characters plus 25 line breaks, 3097 in all.
    text.reserve(kWaveSamples * 6 + kWaveSamples / 20);
    for (int i = 0; i < kWaveSamples; ++i) {
        if (i != 0 && i % 20 == 0)
            text += '\n';
        text += strprintf("%4d  ", int(wave[i]));
    }
    return text;
}

QString waveTextFilePath(const QString& chosenPath) {
    const QFileInfo chosen(chosenPath);
    // completeBaseName drops only the last extension, so "a.b.dat" becomes "a.b.txt".
    return QDir(chosen.path()).filePath(chosen.completeBaseName() + QStringLiteral(".txt"));
}

WriteResult writeWaveTextFile(const CProfile* profile, const QString& path) {
    OutputFile file(QFile::encodeName(path).toStdString());
    if (const MeasPoint* point = profile ? profile->currentPointOrNull() : nullptr)
        file.write(waveText(point->wave));
    return file.commit();
}

} // namespace vardex
