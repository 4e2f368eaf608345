/*
 * Builds the one notifier on first call; later calls return it.
 */
#include "ImageChangeNotifier.h"

namespace kestrum {

ImageChangeNotifier& ImageChangeNotifier::shared()
{
    static ImageChangeNotifier notifier;
    return notifier;
}

} // namespace kestrum
