#pragma once

#include "platform/PersonDetector.h"

#include <QString>
#include <memory>

namespace cv {
class CascadeClassifier;
}

namespace kestrum {

// Counts people with OpenCV: the HOG people detector finds standing figures,
// a frontal-face cascade finds faces (video calls, portraits); a face inside
// a figure already found is the same person. Uses only the models that ship
// with the system's OpenCV data; without the face cascade only figures count.
class OpenCvPersonDetector : public PersonDetector {
public:
    // `cascadeFile` is a Haar face cascade; empty picks the system's frontal-face one.
    explicit OpenCvPersonDetector(const QString& cascadeFile = QString());
    ~OpenCvPersonDetector() override;

    int countPersons(const QImage& image) const override;
    bool hasFaceCascade() const;

    static QString defaultCascadeFile();

private:
    std::unique_ptr<cv::CascadeClassifier> loadFaceCascade() const;

    QString m_cascadeFile;
};

} // namespace kestrum
