#pragma once

class QWidget;

namespace platform::controls {

// The system shows a control only inside its container: what lies past the container's edge (a
// design made for other borders and fonts, a window made smaller) is cut off, and with it the
// control's own border, scroll bars and last rows. A container given here keeps each of its
// child controls whole inside it instead: a child is shrunk to the part of it that lies inside,
// and takes back its own size as the container grows.
//
// A child's own geometry is what the program last gave it, edge by edge: an edge the program
// leaves where the fit put it keeps its own place, and a child the program moves keeps its own
// size. Nothing is fitted while the container is not shown or has
// not been given a size yet (its size is not laid out), nor while its window is minimised;
// showing it, or giving it a size, fits its children.
void fitChildrenInside(QWidget* container);

// The same for the client area of a window (the window itself, or its central widget) that lays
// the area's controls out in its own resize handler: when the window is resized, its handler
// runs first, and what it leaves outside the area is fitted then.
void fitClientArea(QWidget* window, QWidget* area);

// A control that the program sizes to what it shows (a picture shown whole, which its container
// cuts) keeps the geometry the program gives it.
void keepOwnGeometry(QWidget* control);

} // namespace platform::controls
