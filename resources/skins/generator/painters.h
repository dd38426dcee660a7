#pragma once

#include "manifest.h"

#include <QImage>

// Renders one manifest entry; a null image when its style is unknown.
QImage renderSkin(const SkinEntry& entry);

// Whether the generator knows how to draw a style.
bool knownStyle(const QString& style);
