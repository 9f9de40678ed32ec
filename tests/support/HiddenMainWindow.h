#pragma once

class KitConnection;
class MdiParent;

// Loads the main window with a kit that never answers: the road ends at its
// first step (its failure answered) and the window stays loaded, hidden, for
// the test. nullptr when that did not go as planned.
MdiParent *loadMainWindowAfterFailedRoad(KitConnection &kit);
