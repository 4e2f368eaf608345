#pragma once

class QWidget;

namespace kestrum {

// Lays out the shown widgets under `root` at once, innermost first. A change
// made in a posted event's turn queues its layout requests behind a repaint
// already queued (a keystroke's echo): that repaint would show the new
// contents where the old ones stood, and the layout then paints it again.
void layOutNow(QWidget* root);

} // namespace kestrum
