// The entry points of the module that carries text recognition and person
// detection. The application loads it on first use, so that Tesseract,
// OpenCV and the libraries they bring in are not mapped at every start.
#include "platform/opencv/OpenCvPersonDetector.h"
#include "platform/tesseract/TesseractTextRecognizer.h"

#include "platform/vision/VisionModuleAbi.h"

extern "C" {

__attribute__((visibility("default"))) int kestrum_vision_abi()
{
    return kestrum::kVisionModuleAbi;
}

__attribute__((visibility("default"))) kestrum::TextRecognizer* kestrum_vision_create_text_recognizer()
{
    return new kestrum::TesseractTextRecognizer();
}

__attribute__((visibility("default"))) kestrum::PersonDetector* kestrum_vision_create_person_detector()
{
    return new kestrum::OpenCvPersonDetector();
}

} // extern "C"
