#pragma once

namespace platform {

// Gives back what the program keeps only to be quick while it is on screen: Qt's cache of
// drawn pixmaps, the pages of font files read for drawing texts, and the memory the
// allocator keeps free for later. For a program that has just gone to the tray.
void releaseCachedMemory();

} // namespace platform
