#include "systemerror.h"

#include <cerrno>
#include <cstring>

namespace {

struct ReasonWords {
    int code;
    const char* words;
};

// The failures a user meets with files and serial adapters.
const ReasonWords kReasons[] = {
    {EACCES, "沒有權限"},
    {EPERM, "不允許這個操作（沒有權限）"},
    {EROFS, "檔案系統是唯讀的"},
    {ENOSPC, "磁碟空間不足"},
    {EDQUOT, "磁碟配額已滿"},
    {ENOENT, "找不到這個檔案或裝置"},
    {ENXIO, "找不到這個裝置"},
    {ENODEV, "找不到這個裝置"},
    {EIO, "裝置讀寫錯誤，可能已被拔除"},
    {ENOTTY, "這個裝置不是序列埠"},
    {EBUSY, "裝置正被使用中"},
    {EISDIR, "這是資料夾，不是檔案"},
};

} // namespace

QString SystemReason(const QString& systemText) {
    // The system's text is matched against its wording of each error, as the
    // C library gives it and as Qt's translations render it.
    for (const ReasonWords& reason : kReasons)
        if (systemText.compare(QString::fromLocal8Bit(std::strerror(reason.code)),
                               Qt::CaseInsensitive) == 0 ||
            systemText == qt_error_string(reason.code))
            return QStringLiteral("%1（%2）").arg(QString::fromUtf8(reason.words), systemText);
    if (systemText.isEmpty())
        return QStringLiteral("系統錯誤");
    return QStringLiteral("系統錯誤（%1）").arg(systemText);
}
