#pragma once
// What the region overlay has taken in of a drag driven through XTest.

#include "ui/capture/CaptureOverlayWindow.h"
#include "ui/capture/ScreenCaptureService.h"
#include "ui/capture/SelectionView.h"

#include <QLineF>
#include <QPoint>
#include <functional>
#include <optional>

namespace kestrum::test {

// True once the overlay of `service` has a selection with a corner at the
// global point: the press starts one there, each move carries one corner.
inline std::function<bool(QPoint)> overlaySelectionReaches(const ScreenCaptureService& service)
{
    return [&service](QPoint global) {
        const CaptureOverlayWindow* overlay = service.overlayWindow();
        if (!overlay)
            return false;
        const SelectionView* view = overlay->selectionView();
        const std::optional<QRectF> selection = view->selection();
        if (!selection)
            return false;
        const QPointF at = view->mapFromGlobal(QPointF(global));
        for (const QPointF corner :
             {selection->topLeft(), selection->topRight(), selection->bottomLeft(), selection->bottomRight()}) {
            if (QLineF(corner, at).length() < 0.5)
                return true;
        }
        return false;
    };
}

} // namespace kestrum::test
