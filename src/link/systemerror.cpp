#include "systemerror.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>

namespace {

struct ReasonWords {
    int code;
    const char* words;
};

// The failures a user meets with files and serial adapters.
const ReasonWords kReasons[] = {
    {EACCES, QT_TRANSLATE_NOOP("SystemError", "沒有權限")},
    {EPERM, QT_TRANSLATE_NOOP("SystemError", "不允許這個操作（沒有權限）")},
    {EROFS, QT_TRANSLATE_NOOP("SystemError", "檔案系統是唯讀的")},
    {ENOSPC, QT_TRANSLATE_NOOP("SystemError", "磁碟空間不足")},
    {EDQUOT, QT_TRANSLATE_NOOP("SystemError", "磁碟配額已滿")},
    {ENOENT, QT_TRANSLATE_NOOP("SystemError", "找不到這個檔案或裝置")},
    {ENXIO, QT_TRANSLATE_NOOP("SystemError", "找不到這個裝置")},
    {ENODEV, QT_TRANSLATE_NOOP("SystemError", "找不到這個裝置")},
    {EIO, QT_TRANSLATE_NOOP("SystemError", "裝置讀寫錯誤，可能已被拔除")},
    {ENOTTY, QT_TRANSLATE_NOOP("SystemError", "這個裝置不是序列埠")},
    {EBUSY, QT_TRANSLATE_NOOP("SystemError", "裝置正被使用中")},
    {EISDIR, QT_TRANSLATE_NOOP("SystemError", "這是資料夾，不是檔案")},
};

} // namespace

QString SystemReason(const QString& systemText) {
    // The system's text is matched against its wording of each error, as the
    // C library gives it and as Qt's translations render it.
    for (const ReasonWords& reason : kReasons)
        if (systemText.compare(QString::fromLocal8Bit(std::strerror(reason.code)),
                               Qt::CaseInsensitive) == 0 ||
            systemText == qt_error_string(reason.code))
            return QCoreApplication::translate("SystemError", "%1（%2）")
                .arg(QCoreApplication::translate("SystemError", reason.words), systemText);
    if (systemText.isEmpty())
        return QCoreApplication::translate("SystemError", "系統錯誤");
    return QCoreApplication::translate("SystemError", "系統錯誤（%1）").arg(systemText);
}
