#pragma once

#include <QLoggingCategory>

// What the hub does, for whoever runs it with QT_LOGGING_RULES="tolvarn.hub.info=true".
Q_DECLARE_LOGGING_CATEGORY(lcHub)
