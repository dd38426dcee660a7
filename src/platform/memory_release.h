#pragma once

namespace platform {

// Gives back what the program keeps only to be quick while it is on screen: Qt's cache of
// drawn pixmaps, the loaded fonts with the glyphs drawn in them, the pages of font files read
// for drawing texts, the idle threads of Qt's pool, and the memory the allocator keeps free
// for later. For a program that has just gone to the tray.
void releaseCachedMemory();

// Lets the program's threads share two of the allocator's arenas rather than take one each:
// every arena keeps memory of its own, also after its thread has ended, and the program's
// threads only wait for devices. Called before the program starts its own threads.
void limitAllocatorArenas();

} // namespace platform
