#pragma once

#include <QString>
#include <QStringView>

namespace platform {

// Rich-text tooltips show text that comes from devices and files (macro names, file
// names): such text is escaped, so that it shows as it stands and never adds markup.

// One of the program's own HTML templates with each %s filled in with text, escaped; %%
// gives a percent sign.
QString formatHtmlToolTip(QStringView htmlTemplate, const QString& text);

// Text as a tooltip of its own, read as rich text whatever it contains; line breaks kept.
QString plainTextToolTip(const QString& text);

} // namespace platform
