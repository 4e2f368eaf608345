#include "OpenCvPersonDetector.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace kestrum {

namespace {

// Detection runs on a copy whose longer side is at most this; people on a
// screenshot are large enough, and the cost grows with the area.
constexpr int kMaxSide = 960;

QImage greyForDetection(const QImage& image)
{
    QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    if (grey.width() > kMaxSide || grey.height() > kMaxSide)
        grey = grey.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return grey;
}

// Rendered text fools both detectors: line after line of glyphs has the
// edges of a standing figure or of eyes and a mouth. Between two lines of
// text lies a band of plain background across the whole box; across the
// middle of a person or a face there is none. A row is plain when nearly
// all of it is within a few levels of its median.
bool crossedByPlainBand(const cv::Mat& grey, cv::Rect box)
{
    box &= cv::Rect(0, 0, grey.cols, grey.rows);
    if (box.width < 4 || box.height < 8)
        return false;
    constexpr int kTolerance = 24;
    const int top = box.y + box.height * 15 / 100;
    const int bottom = box.y + box.height * 85 / 100;
    const int needed = std::max(2, box.height / 25);
    std::vector<uchar> row(static_cast<size_t>(box.width));
    int run = 0;
    for (int y = top; y < bottom; ++y) {
        const uchar* pixels = grey.ptr<uchar>(y) + box.x;
        row.assign(pixels, pixels + box.width);
        std::nth_element(row.begin(), row.begin() + box.width / 2, row.end());
        const int median = row[static_cast<size_t>(box.width / 2)];
        int off = 0;
        for (int x = 0; x < box.width; ++x) {
            if (std::abs(int(pixels[x]) - median) > kTolerance)
                ++off;
        }
        run = off * 20 < box.width ? run + 1 : 0;
        if (run >= needed)
            return true;
    }
    return false;
}

void dropTextLike(const cv::Mat& grey, std::vector<cv::Rect>& boxes)
{
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(),
                               [&](const cv::Rect& box) { return crossedByPlainBand(grey, box); }),
                boxes.end());
}

bool containsCentre(const cv::Rect& outer, const cv::Rect& inner)
{
    const cv::Point centre(inner.x + inner.width / 2, inner.y + inner.height / 2);
    return outer.contains(centre);
}

} // namespace

OpenCvPersonDetector::OpenCvPersonDetector(const QString& cascadeFile)
    : m_cascadeFile(cascadeFile.isEmpty() ? defaultCascadeFile() : cascadeFile)
{
}

// Loaded for each image and dropped after it: reading the cascade takes
// tens of milliseconds beside seconds of text recognition, while a kept
// cascade keeps its buffers for the largest image it has seen (12 MB after
// a full-screen one).
std::unique_ptr<cv::CascadeClassifier> OpenCvPersonDetector::loadFaceCascade() const
{
    if (m_cascadeFile.isEmpty() || !QFileInfo::exists(m_cascadeFile))
        return nullptr;
    auto cascade = std::make_unique<cv::CascadeClassifier>();
    try {
        if (cascade->load(QFile::encodeName(m_cascadeFile).toStdString()) && !cascade->empty())
            return cascade;
    } catch (const cv::Exception&) {
        // An unreadable cascade leaves the figure detector alone.
    }
    return nullptr;
}

OpenCvPersonDetector::~OpenCvPersonDetector() = default;

QString OpenCvPersonDetector::defaultCascadeFile()
{
    for (const char* dir : {"/usr/share/opencv4/haarcascades", "/usr/share/opencv/haarcascades"}) {
        const QString file = QString::fromLatin1(dir) + QStringLiteral("/haarcascade_frontalface_default.xml");
        if (QFileInfo::exists(file))
            return file;
    }
    return QString();
}

bool OpenCvPersonDetector::hasFaceCascade() const
{
    return loadFaceCascade() != nullptr;
}

int OpenCvPersonDetector::countPersons(const QImage& image) const
{
    if (image.isNull())
        return 0;
    const QImage grey = greyForDetection(image);
    // A view on the QImage's bits; both live until the end of this call.
    const cv::Mat mat(grey.height(), grey.width(), CV_8UC1, const_cast<uchar*>(grey.constBits()),
                      static_cast<size_t>(grey.bytesPerLine()));

    std::vector<cv::Rect> figures;
    std::vector<cv::Rect> faces;
    try {
        cv::HOGDescriptor people; // 64x128 window
        if (mat.cols >= people.winSize.width && mat.rows >= people.winSize.height) {
            people.setSVMDetector(cv::HOGDescriptor::getDefaultPeopleDetector());
            people.detectMultiScale(mat, figures, 0.0, cv::Size(8, 8), cv::Size(0, 0), 1.05, 2.0);
            dropTextLike(mat, figures);
        }
        if (const std::unique_ptr<cv::CascadeClassifier> cascade = loadFaceCascade()) {
            cv::Mat equalised;
            cv::equalizeHist(mat, equalised);
            cascade->detectMultiScale(equalised, faces, 1.1, 6, 0, cv::Size(36, 36));
            dropTextLike(mat, faces);
        }
    } catch (const cv::Exception&) {
        return 0;
    }

    int count = static_cast<int>(figures.size());
    for (const cv::Rect& face : faces) {
        bool inFigure = false;
        for (const cv::Rect& figure : figures) {
            if (containsCentre(figure, face)) {
                inFigure = true;
                break;
            }
        }
        if (!inFigure)
            ++count;
    }
    return count;
}

} // namespace kestrum
