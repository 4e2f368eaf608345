// The entry points of the module that carries text recognition and person
// detection. The application loads it on first use, so that Tesseract,
// OpenCV and the libraries they bring in are not mapped at every start.
#include "platform/opencv/OpenCvPersonDetector.h"
#include "platform/tesseract/TesseractTextRecognizer.h"

#include "platform/HeapTrim.h"
#include "platform/vision/VisionModuleAbi.h"

#include <malloc.h>

extern "C" {

__attribute__((visibility("default"))) int kestrum_vision_abi()
{
    return kestrum::kVisionModuleAbi;
}

__attribute__((visibility("default"))) kestrum::TextRecognizer* kestrum_vision_create_text_recognizer()
{
    // Page images and recognition buffers of several megabytes come and go
    // with every screenshot. With its default, growing threshold the
    // allocator soon serves them from thread heaps whose freed tops it keeps
    // resident; a fixed threshold maps each one and unmaps it when freed.
    ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // Each heap keeps some of what Tesseract left in it resident after its
    // engines are gone; reading threads and engine loads that come and go
    // would otherwise each get a heap of their own. Measured a minute after
    // two full-HD screenshots: 74-76 MB resident with four heaps, 77-83 MB
    // with the default (eight per processor), with no measurable cost in
    // time.
    ::mallopt(M_ARENA_MAX, 4);
    return new kestrum::TesseractTextRecognizer();
}

// The module's heap trims (after its engines are let go) are the
// application's: they wait while a window is shown.
__attribute__((visibility("default"))) void kestrum_vision_set_heap_trim(kestrum::HeapTrim::Trim trim)
{
    kestrum::HeapTrim::delegateTo(trim);
}

__attribute__((visibility("default"))) kestrum::PersonDetector* kestrum_vision_create_person_detector()
{
    return new kestrum::OpenCvPersonDetector();
}

} // extern "C"
