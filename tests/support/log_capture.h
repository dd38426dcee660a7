#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace testsupport {

// Keeps the texts of the program's log while it lives, with the categories of rules (as
// QT_LOGGING_RULES) switched on; they still go to the previous handler too.
class LogCapture {
public:
    explicit LogCapture(const QString& rules = QStringLiteral("tolvarn.*.info=true"));
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    bool contains(const QString& text) const { return lines().contains(text); }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text);

    QtMessageHandler m_previous = nullptr;
};

} // namespace testsupport
