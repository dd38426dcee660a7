/*
 * Defines the hub's log category; by default only warnings and above appear.
 */
#include "app/hub_log.h"

Q_LOGGING_CATEGORY(lcHub, "tolvarn.hub", QtWarningMsg)
