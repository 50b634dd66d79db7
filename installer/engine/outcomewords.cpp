#include "outcomewords.h"

#include <QStringList>

namespace {

using Operation = operationTypes_t;

// Sentences one after the other; empty ones are left out.
QString joinedSentences(QStringList sentences)
{
    sentences.removeAll(QString());
    return sentences.join(QLatin1Char(' '));
}

} // namespace

QString COutcomeWords::ProductName()
{
    return tr("Corvane Marl Suite");
}

QString COutcomeWords::Unbreakable(const QString &text)
{
    // Blanks that glue, hyphens that do not break, a word joiner behind
    // each slash (a line may end after a slash otherwise), all between a
    // left-to-right isolate's marks, so that "(64-bit)" and "/X /S=1" keep
    // their order in a right-to-left paragraph.
    QString glued;
    glued.reserve(text.size() + 4);
    glued += QChar(0x2066);
    for (const QChar c : text) {
        if (c == QLatin1Char(' ')) {
            glued += QChar(0x00A0);
        } else if (c == QLatin1Char('-')) {
            glued += QChar(0x2011);
        } else {
            glued += c;
            if (c == QLatin1Char('/'))
                glued += QChar(0x2060);
        }
    }
    glued += QChar(0x2069);
    return glued;
}

namespace {

// The names of a list, each as one piece in a label, with the language's
// own separator.
QString joinedNames(const QStringList &names, bool forLabel)
{
    QStringList pieces;
    for (const QString &name : names)
        pieces << (forLabel ? COutcomeWords::Unbreakable(name) : name);
    return pieces.join(QCoreApplication::translate("COutcomeWords", ", ", "separator between the names of a list"));
}

QString piece(const QString &text, bool forLabel)
{
    return forLabel ? COutcomeWords::Unbreakable(text) : text;
}

} // namespace

COutcomeWords::sentences_t COutcomeWords::Sentences(result_t result, const operationOutcome_t &outcome, bool forLabel)
{
    const QString product = ProductName();
    const bool cancelled = result == RESULT_CANCELLED;
    const QString notInstalled = tr("These parts are not installed: %1.", "%1 = names of the parts, in a list");
    sentences_t sentences;
    if (outcome.operation == Operation::OPERATION_INSTALL && !outcome.finished.isEmpty()) {
        // What was installed before the failure or the cancel stays
        // installed; the step that failed or was rolled back, and those not
        // reached, are not.
        const QString finished = joinedNames(outcome.finished, forLabel);
        sentences.done = cancelled
            ? tr("%1 installation was cancelled. These parts stay installed on your computer: %2.",
                 "%1 = Name of the product, %2 = names of the installed parts, in a list")
                  .arg(product, finished)
            : tr("%1 was not completely installed. These parts stay installed on your computer: %2.",
                 "%1 = Name of the product, %2 = names of the installed parts, in a list")
                  .arg(product, finished);
        QStringList missing = outcome.notReached;
        QString failed;
        if (!outcome.interrupted.isEmpty() && cancelled)
            missing.prepend(outcome.interrupted);
        else if (!outcome.interrupted.isEmpty())
            failed = tr("%1 could not be installed.", "%1 = Name of the part that failed")
                         .arg(piece(outcome.interrupted, forLabel));
        else if (outcome.languageNotStored)
            failed = tr("The installation language could not be stored.");
        sentences.notDone = joinedSentences(
            {failed, missing.isEmpty() ? QString() : notInstalled.arg(joinedNames(missing, forLabel))});
        sentences.leftToDo = !failed.isEmpty() || !missing.isEmpty();
        return sentences;
    }
    if (outcome.operation == Operation::OPERATION_UNINSTALL && !outcome.finished.isEmpty()) {
        // The parts removed before the end are gone; the one whose step was
        // rolled back is as it was, and so are those the removal did not
        // reach.
        QStringList remaining = outcome.notReached;
        if (!outcome.interrupted.isEmpty())
            remaining.prepend(outcome.interrupted);
        if (remaining.isEmpty())
            return sentences;
        const QString removed = joinedNames(outcome.finished, forLabel);
        const QString stays = joinedNames(remaining, forLabel);
        sentences.done = cancelled
            ? tr("%1 uninstallation was cancelled. These parts were removed: %2. These parts stay installed on your "
                 "computer: %3.",
                 "%1 = Name of the product, %2 = names of the removed parts, %3 = names of the parts that stay "
                 "installed, each in a list")
                  .arg(product, removed, stays)
            : tr("%1 was not completely uninstalled. These parts were removed: %2. These parts stay installed on "
                 "your computer: %3.",
                 "%1 = Name of the product, %2 = names of the removed parts, %3 = names of the parts that stay "
                 "installed, each in a list")
                  .arg(product, removed, stays);
        // An add-on is not removed with the suite: it stays whatever the
        // removal did.
        if (!outcome.kept.isEmpty())
            sentences.notDone = tr("These add-ons stay installed too, as removing the suite keeps them: %1.",
                                   "%1 = names of the add-ons, in a list")
                                    .arg(joinedNames(outcome.kept, forLabel));
        sentences.leftToDo = true;
        return sentences;
    }
    if (outcome.operation == Operation::OPERATION_REPAIR) {
        // A failed repair names the part that failed, as not installed when
        // it was missing, and what is missing still (after an earlier
        // removal that was not completed, say); a cancelled one what it
        // repaired and what is missing. Each part is named once.
        const bool failedPart = !cancelled && !outcome.interrupted.isEmpty();
        QStringList missing = outcome.missing;
        QString failed;
        if (failedPart) {
            const bool wasMissing = missing.removeAll(outcome.interrupted) > 0;
            failed = wasMissing ? tr("%1 could not be installed.", "%1 = Name of the part that failed")
                                      .arg(piece(outcome.interrupted, forLabel))
                                : tr("%1 could not be repaired.", "%1 = Name of the part that failed")
                                      .arg(piece(outcome.interrupted, forLabel));
        }
        if (outcome.finished.isEmpty() && failed.isEmpty() && missing.isEmpty())
            return sentences;
        sentences.done = joinedSentences(
            {cancelled ? tr("%1 repair was cancelled.", "%1 = Name of the product").arg(product)
                       : tr("%1 repair failed.", "%1 = Name of the product").arg(product),
             outcome.finished.isEmpty()
                 ? QString()
                 : tr("These parts were repaired: %1.", "%1 = names of the repaired parts, in a list")
                       .arg(joinedNames(outcome.finished, forLabel))});
        sentences.notDone = joinedSentences(
            {failed, missing.isEmpty() ? QString() : notInstalled.arg(joinedNames(missing, forLabel))});
        sentences.leftToDo = true;
        return sentences;
    }
    return sentences;
}

QString COutcomeWords::AdviceFor(result_t result, const operationOutcome_t &outcome, place_t place, bool forLabel)
{
    const QString product = ProductName();
    const bool onPage = place == PLACE_MESSAGE_OVER_PAGE;
    // The install's language alone is missing. Only an install stores it
    // (a repair leaves the stored language as it is): the suite is
    // installed anew.
    const bool languageOnly = outcome.operation == Operation::OPERATION_INSTALL && outcome.languageNotStored
        && outcome.interrupted.isEmpty() && outcome.notReached.isEmpty();
    if (languageOnly)
        return tr("To store it, uninstall %1 and install it again.", "%1 = Name of the product").arg(product);
    if (onPage) {
        switch (outcome.operation) {
        case Operation::OPERATION_INSTALL:
            return tr("Start the setup again: Repair completes %1, Uninstall removes it.", "%1 = Name of the product")
                .arg(product);
        case Operation::OPERATION_REPAIR:
            return tr("Click Back to go to the maintenance menu and complete the repair.");
        case Operation::OPERATION_UNINSTALL:
            return result == RESULT_CANCELLED
                ? tr("Click Back to go to the maintenance menu and complete the uninstallation.")
                : tr("Click Back to go to the maintenance menu to retry the uninstallation.");
        default:
            return QString();
        }
    }
    // The suite is left in part: a repair adds what is missing, a removal
    // takes what stays. A script removes it with the command line's
    // switches.
    return tr("To complete %1, start the setup again and choose Repair; to remove it, choose Uninstall or start the "
              "setup with %2.",
              "%1 = Name of the product, %2 = the switches of a removal without the window")
        .arg(product, piece(QStringLiteral("/X /S=1"), forLabel));
}

QString COutcomeWords::OutcomeText(result_t result, const operationOutcome_t &outcome, bool whenNothingChanged,
                                   place_t place)
{
    const bool forLabel = place != PLACE_LINE;
    const sentences_t sentences = Sentences(result, outcome, forLabel);
    if (sentences.done.isEmpty()) {
        if (!whenNothingChanged)
            return QString();
        const QString product = ProductName();
        const bool cancelled = result == RESULT_CANCELLED;
        switch (outcome.operation) {
        case Operation::OPERATION_INSTALL:
            return cancelled ? tr("%1 installation was cancelled. Nothing was installed.", "%1 = Name of the product")
                                   .arg(product)
                             : tr("%1 was not installed on your computer.", "%1 = Name of the product").arg(product);
        case Operation::OPERATION_UNINSTALL:
            return cancelled ? tr("%1 uninstallation was cancelled. Nothing was removed.", "%1 = Name of the product")
                                   .arg(product)
                             : QString();
        case Operation::OPERATION_REPAIR:
            return cancelled ? tr("%1 repair was cancelled. Nothing was repaired.", "%1 = Name of the product")
                                   .arg(product)
                             : QString();
        default:
            return QString();
        }
    }
    return joinedSentences({sentences.done, sentences.notDone,
                            sentences.leftToDo ? AdviceFor(result, outcome, place, forLabel) : QString()});
}

COutcomeWords::pageTexts_t COutcomeWords::PageTexts(operationTypes_t::operationType operation, result_t result,
                                                    const operationOutcome_t &outcome, bool restart,
                                                    bool startedByUpdater)
{
    const QString product = ProductName();
    auto withName = [&product](const QString &text) { return text.arg(product); };
    const QString restartDetail = tr("Before you can use the application, you must restart your computer.");
    pageTexts_t page;
    // The outcome told is the operation's own.
    operationOutcome_t told = outcome;
    told.operation = operation;
    if (operation == Operation::OPERATION_INSTALL) {
        const sentences_t partly = result != RESULT_SUCCEEDED ? Sentences(result, told, true) : sentences_t();
        if (!partly.done.isEmpty()) {
            page.title = withName(tr("%1 not completely installed", "%1 = Name of the product"));
            page.message = partly.done;
            page.detail = joinedSentences(
                {partly.notDone,
                 partly.leftToDo ? AdviceFor(result, told, PLACE_MESSAGE_OVER_PAGE, true) : QString()});
        } else if (result != RESULT_SUCCEEDED) {
            page.title = withName(tr("%1 not installed", "%1 = Name of the product"));
            page.message = withName(tr("%1 was not installed on your computer.", "%1 = Name of the product"));
        } else {
            page.title = withName(tr("%1 installed", "%1 = Name of the product"));
            page.message =
                withName(tr("%1 has been successfully installed on your computer.", "%1 = Name of the product"));
            if (restart) {
                page.detail = restartDetail;
                page.restartNow = tr("I want to restart my computer now (highly recommended)");
                page.restartLater = tr("I will restart my computer later");
            } else if (!startedByUpdater) {
                page.detail = tr("Click Finish to start a wizard, which will guide you to make the most of your "
                                 "new application in a few easy steps.");
            }
        }
    } else if (operation == Operation::OPERATION_REPAIR) {
        if (result == RESULT_SUCCEEDED) {
            page.title = withName(tr("%1 repaired", "%1 = Name of the product"));
            if (restart) {
                page.message = withName(tr("%1 has been successfully repaired.", "%1 = Name of the product"));
                page.detail = restartDetail;
                page.restartNow = tr("I want to restart my computer now (highly recommended)");
                page.restartLater = tr("I will restart my computer later");
            } else {
                page.message = withName(tr("%1 has been successfully repaired. Click Finish to finish the repair.",
                                           "%1 = Name of the product"));
            }
        } else {
            const sentences_t partly = Sentences(result, told, true);
            page.title = told.finished.isEmpty() || partly.done.isEmpty()
                ? withName(tr("%1 not repaired", "%1 = Name of the product"))
                : withName(tr("%1 not completely repaired", "%1 = Name of the product"));
            if (!partly.done.isEmpty())
                page.message = joinedSentences(
                    {partly.done, partly.notDone, AdviceFor(result, told, PLACE_MESSAGE_OVER_PAGE, true)});
            else if (result == RESULT_CANCELLED)
                page.message = withName(tr("%1 repair was cancelled. Click Back to go to the maintenance menu and "
                                           "complete the repair.",
                                           "%1 = Name of the product"));
            else
                page.message = withName(tr("%1 repair failed. Click Back to go to the maintenance menu and complete "
                                           "the repair.",
                                           "%1 = Name of the product"));
            page.detail = tr("Click Cancel to exit without completing the repair.");
        }
    } else if (operation == Operation::OPERATION_UNINSTALL) {
        if (result == RESULT_SUCCEEDED) {
            page.title = withName(tr("%1 uninstalled", "%1 = Name of the product"));
            page.message = withName(tr("%1 has been successfully uninstalled. Click Finish to finish the "
                                       "uninstallation.",
                                       "%1 = Name of the product"));
        } else {
            const sentences_t partly = Sentences(result, told, true);
            if (!partly.done.isEmpty()) {
                // What it removed is gone whether it failed or was cancelled.
                page.title = withName(tr("%1 not completely uninstalled", "%1 = Name of the product"));
                page.message = joinedSentences(
                    {partly.done, partly.notDone, AdviceFor(result, told, PLACE_MESSAGE_OVER_PAGE, true)});
            } else {
                page.title = withName(tr("%1 not uninstalled", "%1 = Name of the product"));
                page.message = result == RESULT_CANCELLED
                    ? withName(tr("%1 uninstallation was cancelled. Click Back to go to the maintenance menu and "
                                  "complete the uninstallation.",
                                  "%1 = Name of the product"))
                    : withName(tr("%1 uninstallation failed. Click Back to go to the maintenance menu to retry "
                                  "the uninstallation.",
                                  "%1 = Name of the product"));
            }
            page.detail = tr("Click Cancel to exit without completing the uninstallation.");
        }
    }
    return page;
}
