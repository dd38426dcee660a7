#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// What a skinned button tells a screen reader: what Qt tells of any button of its kind (a
// button, its name, its state, press and focus), made without looking the button's signals up
// by name. Qt makes this object for every widget it shows, whether or not a screen reader
// listens, and a keyboard page shows more than a hundred skinned buttons as it opens.
QAccessibleInterface* gdipButtonAccessible(const QString& className, QObject* object);
