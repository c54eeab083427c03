// SPDX-License-Identifier: GPL-3.0-or-later
// Keeping an import in the user's data file: whatever the order of imports, or their number
// at once, or the file's state, the file ends up knowing each zone at least as far as before.
#include "schoolholidaysimport.h"

#include "outsidefile.h"
#include "sysutils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// An import holds the file for a fraction of a second; one that holds it far longer is stuck.
constexpr int kLockWaitMs = 30000;

// Held from reading the data file to replacing it, so that imports started together take
// turns and each one merges into what the one before it wrote. The lock is on a file of its
// own beside the data file, which the replacement would otherwise take away from under it.
class StoreLock {
public:
    explicit StoreLock(const QString &path)
        : m_fd(::open(
            QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600))
    {
        const QString shown = QDir::toNativeSeparators(path);
        if (m_fd < 0) {
            m_error = QStringLiteral("Le verrou « %1 » ne peut pas être créé : %2.")
                          .arg(shown, SystemErrorText(errno));
            return;
        }
        QElapsedTimer waited;
        waited.start();
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK) {
                m_error = QStringLiteral("Le verrou « %1 » ne peut pas être pris : %2.")
                              .arg(shown, SystemErrorText(errno));
                return;
            }
            if (waited.elapsed() > kLockWaitMs) {
                m_error = QStringLiteral("Un autre import des vacances scolaires tient « %1 » "
                                         "depuis plus de %2 secondes : rien n'est importé, "
                                         "réessayez quand il aura fini.")
                              .arg(shown)
                              .arg(kLockWaitMs / 1000);
                return;
            }
            QThread::msleep(20);
        }
    }
    ~StoreLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

    // French, empty once the lock is held.
    const QString &error() const { return m_error; }

private:
    int m_fd;
    QString m_error;
};

// "ligne 12", "lignes 12, 40", "lignes 13 à 20, 40"; a long list ends with how many more.
QString lineList(const QList<int> &lines)
{
    constexpr int kShown = 10;
    QStringList parts;
    qsizetype i = 0;
    while (i < lines.size() && parts.size() < kShown) {
        qsizetype end = i;
        while (end + 1 < lines.size() && lines[end + 1] == lines[end] + 1)
            ++end;
        if (end - i >= 2) {
            parts.append(QStringLiteral("%1 à %2").arg(lines[i]).arg(lines[end]));
        } else {
            end = i;
            parts.append(QString::number(lines[i]));
        }
        i = end + 1;
    }
    QString text = (lines.size() == 1 ? QStringLiteral("ligne ") : QStringLiteral("lignes "))
        + parts.join(QStringLiteral(", "));
    if (i < lines.size())
        text += QStringLiteral(" et %1 autres").arg(lines.size() - i);
    return text;
}

// What a damaged data file lost, a line each.
QStringList lossLines(const TSchoolHolidaysSalvage &salvage)
{
    QStringList lines;
    if (!salvage.unreadable.isEmpty()) {
        lines.append(salvage.unreadable.size() == 1
                ? QStringLiteral("le calendrier enregistré avait une ligne illisible (%1), perdue")
                      .arg(lineList(salvage.unreadable))
                : QStringLiteral("le calendrier enregistré avait des lignes illisibles (%1), "
                                 "perdues")
                      .arg(lineList(salvage.unreadable)));
    }
    for (const TSchoolHolidaysSalvage::Loss &loss : salvage.dropped) {
        const bool one = loss.lines.size() == 1;
        const QString why = loss.reason == TSchoolHolidaysSalvage::Loss::Contradiction
            ? QStringLiteral("deux vacances s'y contredisent")
            : (one ? QStringLiteral("une ligne illisible peut cacher des vacances avant elle")
                   : QStringLiteral("une ligne illisible peut cacher des vacances avant elles"));
        lines.append(QStringLiteral("%1 : %2 du calendrier enregistré %3, car %4")
                         .arg(SchoolZoneTitle(loss.zone), lineList(loss.lines),
                             one ? QStringLiteral("perdue") : QStringLiteral("perdues"), why));
    }
    return lines;
}

} // namespace

QString TSchoolHolidaysImport::Report() const
{
    return (QStringList { summary } + notes).join(u'\n');
}

void StoreSchoolHolidays(
    const QString &source, const QString &target, TSchoolHolidaysImport *result)
{
    const QString shownTarget = QDir::toNativeSeparators(target);
    const auto fail = [result](const QString &why) { result->error = FrenchSpacing(why); };

    QDir().mkpath(QFileInfo(target).absolutePath());
    const StoreLock lock(target + QStringLiteral(".lock"));
    if (!lock.error().isEmpty())
        return fail(lock.error());

    // A data file that cannot be read at all may still hold what an import would lose: it is
    // left as it is. One that reads badly gives what it can, and says what it cannot.
    TSchoolHolidaysSalvage salvage;
    const TOutsideFile file = ReadOutsideFile(target, TSchoolHolidays::MaxFileSize);
    if (file.fault == TOutsideFile::Fault::None) {
        salvage = TSchoolHolidays::Salvage(file.bytes);
    } else if (file.fault != TOutsideFile::Fault::Missing) {
        return fail(QStringLiteral("Le calendrier enregistré « %1 » ne peut pas être lu : %2. "
                                   "Rien n'est importé, pour ne pas le perdre.")
                        .arg(shownTarget, file.reason));
    }
    const TSchoolHolidays &stored = salvage.holidays;
    const TSchoolHolidays &imported = result->imported;

    // Each zone from whichever knows it further, the import at equal reach.
    const TSchoolHolidays merged = TSchoolHolidays::Merged(stored, imported);
    QList<TSchoolHoliday> replaced;
    QStringList kept;
    for (const TSchoolZone zone : imported.Zones()) {
        const QDate known = stored.LastKnown(zone);
        if (known.isValid() && known > imported.LastKnown(zone)) {
            kept.append(QStringLiteral("%1 : déjà connue jusqu'au %2, gardée")
                            .arg(SchoolZoneTitle(zone), FrenchLongDate(known)));
            continue;
        }
        for (const TSchoolHoliday &h : imported.Holidays()) {
            if (h.zone == zone)
                replaced.append(h);
        }
    }

    if (!replaced.isEmpty() || !salvage.Whole()) {
        const QStringList comments = {
            QStringLiteral("Vacances scolaires importées par Tempadix, en dernier le %1 depuis "
                           "« %2 ».")
                .arg(FrenchLongDate(QDate::currentDate()), source),
            QStringLiteral("Données : « Le calendrier scolaire », ministère de l'Éducation "
                           "nationale, sous Licence Ouverte / Etalab 2.0."),
        };
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(merged.ToCsv(comments)) < 0
            || !out.commit()) {
            return fail(
                QStringLiteral("Le calendrier importé ne peut pas être enregistré dans « %1 » : "
                               "%2.")
                    .arg(shownTarget, out.errorString()));
        }
    }

    QStringList summary;
    if (replaced.isEmpty()) {
        summary.append(QStringLiteral("Aucune zone remplacée : le calendrier enregistré connaît "
                                      "déjà plus loin chaque zone de « %1 ».")
                           .arg(source));
    } else {
        QString unexpected;
        const TSchoolHolidays now
            = TSchoolHolidays::FromHolidays(replaced, &unexpected).value_or(TSchoolHolidays());
        QStringList zones;
        for (const TSchoolZone zone : now.Zones()) {
            zones.append(QStringLiteral("%1 jusqu'au %2")
                             .arg(SchoolZoneTitle(zone), FrenchLongDate(now.LastKnown(zone))));
        }
        summary.append(QStringLiteral("Vacances scolaires importées : %1.")
                           .arg(zones.join(QStringLiteral(", "))));
    }
    summary += kept;
    summary += lossLines(salvage);
    result->summary = FrenchSpacing(summary.join(u'\n'));
}
