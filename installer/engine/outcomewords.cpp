/*
 * Turns the outcome of an install, uninstall or repair (the names of the parts that finished, were
 * interrupted, were not reached, are missing or are kept) into translated sentences for the user.
 * Sentences is the core: for each operation it builds a lead, what was done, what was not, and
 * whether anything is left to do. OutcomeText, FailureText and PageTexts join those pieces with
 * AdviceFor's next step into a single line, a message, or a finish page's title, message and
 * detail. CancelledLead and NothingChanged give the leads used when Sentences has nothing to say.
 * Empty pieces are dropped before any join.
 */
#include "outcomewords.h"

#include <QStringList>

namespace {

using Operation = operationTypes_t;

// Sentences one after the other; empty ones are left out.
QString joinedSentences(QStringList sentences)
{
    // QString's equality treats null and empty strings as equal, so both are removed. {"A.", "",
    // "B."} becomes "A. B." with no double space.
    sentences.removeAll(QString());
    return sentences.join(QLatin1Char(' '));
}

} // namespace

QString COutcomeWords::ProductName()
{
    // Translated like every other text, so each sentence that puts it in %1 uses the name for the
    // current language.
    return tr("Corvane Marl Suite");
}

QStringList COutcomeWords::NamesKeptWhole(const operationOutcome_t &outcome)
{
    // The product comes first, so after removeDuplicates a part carrying the same name keeps the
    // product's place at the head of the list.
    QStringList names{ProductName()};
    names << outcome.finished << outcome.interrupted << outcome.notReached << outcome.missing << outcome.kept;
    names.removeAll(QString());
    // Keeps the first occurrence of each name, so the order is the product's, then finished,
    // interrupted, not reached, missing, kept.
    names.removeDuplicates();
    return names;
}

namespace {

// The names of a list, with the language's own separator.
QString joinedNames(const QStringList &names)
{
    // The separator is translated in this class's context. In English {"A", "B", "C"} gives "A, B,
    // C".
    return names.join(QCoreApplication::translate("COutcomeWords", ", ", "separator between the names of a list"));
}

} // namespace

COutcomeWords::sentences_t COutcomeWords::Sentences(result_t result, const operationOutcome_t &outcome)
{
    const QString product = ProductName();
    const bool cancelled = result == RESULT_CANCELLED;
    // Left unfilled here; the install and repair branches fill it with their own list of missing
    // parts.
    const QString notInstalled = tr("These parts are not installed: %1.", "%1 = names of the parts, in a list");
    const auto stay = [](const QStringList &names) {
        return tr("These parts stay installed on your computer: %1.", "%1 = names of the installed parts, in a list")
            .arg(joinedNames(names));
    };
    sentences_t sentences;
    // An install that finished no part falls through to the final return with an empty lead, which
    // callers read as "nothing changed".
    if (outcome.operation == Operation::OPERATION_INSTALL && !outcome.finished.isEmpty()) {
        // What was installed before the failure or the cancel stays
        // installed; the step that failed or was rolled back, and those not
        // reached, are not.
        sentences.lead = CancelledLead(outcome.operation);
        // The cancelled lead is set first and is replaced only when the install failed rather than
        // being cancelled.
        if (!cancelled)
            sentences.lead = tr("%1 was not completely installed.", "%1 = Name of the product").arg(product);
        sentences.done = stay(outcome.finished);
        QStringList missing = outcome.notReached;
        QString failed;
        // A cancel rolls the interrupted part back, so it joins the missing list ahead of the
        // parts not reached. Cancelled with interrupted "B" and not reached {"C"} gives "These
        // parts are not installed: B, C." A failure names the part in its own sentence. The
        // language sentence appears only when no part was interrupted.
        if (!outcome.interrupted.isEmpty() && cancelled)
            missing.prepend(outcome.interrupted);
        else if (!outcome.interrupted.isEmpty())
            failed = tr("%1 could not be installed.", "%1 = Name of the part that failed")
                         .arg(outcome.interrupted);
        else if (outcome.languageNotStored)
            failed = tr("The installation language could not be stored.");
        sentences.notDone = joinedSentences(
            {failed, missing.isEmpty() ? QString() : notInstalled.arg(joinedNames(missing))});
        // Only an install that finished with nothing failed, nothing missing and its language
        // stored has nothing left to do, and then callers add no advice.
        sentences.leftToDo = !failed.isEmpty() || !missing.isEmpty();
        return sentences;
    }
    // A cancelled removal that removed nothing does not enter this branch and yields empty
    // sentences. A failed one enters as soon as a part was interrupted.
    if (outcome.operation == Operation::OPERATION_UNINSTALL
        && (!outcome.finished.isEmpty() || (!cancelled && !outcome.interrupted.isEmpty()))) {
        // The parts removed before the end are gone; the one whose step was
        // rolled back is as it was, and so are those the removal did not
        // reach. A removal that failed before it removed anything says what
        // stays all the same: on a suite installed in part (an install
        // cancelled half-way, say) that is all a person knows of it.
        QStringList remaining = outcome.notReached;
        if (!outcome.interrupted.isEmpty())
            remaining.prepend(outcome.interrupted);
        // Nothing remains installed, so the lead stays empty even though parts were removed.
        if (remaining.isEmpty())
            return sentences;
        // Reached without finished parts only on a failure with an interrupted part, so the lead
        // is always the failed one, never the cancelled one.
        if (outcome.finished.isEmpty()) {
            sentences.lead = tr("%1 was not uninstalled.", "%1 = Name of the product").arg(product);
            sentences.done = stay(remaining);
        } else {
            sentences.lead = CancelledLead(outcome.operation);
            if (!cancelled)
                sentences.lead = tr("%1 was not completely uninstalled.", "%1 = Name of the product").arg(product);
            sentences.done = joinedSentences(
                {tr("These parts were removed: %1.", "%1 = names of the removed parts, in a list")
                     .arg(joinedNames(outcome.finished)),
                 stay(remaining)});
        }
        // An add-on is not removed with the suite: it stays whatever the
        // removal did.
        if (!outcome.kept.isEmpty())
            sentences.notDone = tr("These add-ons stay installed too, as removing the suite keeps them: %1.",
                                   "%1 = names of the add-ons, in a list")
                                    .arg(joinedNames(outcome.kept));
        // Always true here, because at least one part remains (checked above).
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
            // removeAll returns how many copies it removed. A failed part that was also missing is
            // told as not installed and leaves the missing list, so it is named once.
            const bool wasMissing = missing.removeAll(outcome.interrupted) > 0;
            failed = wasMissing ? tr("%1 could not be installed.", "%1 = Name of the part that failed")
                                      .arg(outcome.interrupted)
                                : tr("%1 could not be repaired.", "%1 = Name of the part that failed")
                                      .arg(outcome.interrupted);
        }
        // A cancelled repair that repaired nothing and found nothing missing has nothing to
        // report; callers then fall back to NothingChanged.
        if (outcome.finished.isEmpty() && failed.isEmpty() && missing.isEmpty())
            return sentences;
        sentences.lead = cancelled ? CancelledLead(outcome.operation)
                                   : tr("%1 repair failed.", "%1 = Name of the product").arg(product);
        sentences.done = outcome.finished.isEmpty()
            ? QString()
            : tr("These parts were repaired: %1.", "%1 = names of the repaired parts, in a list")
                  .arg(joinedNames(outcome.finished));
        sentences.notDone = joinedSentences(
            {failed, missing.isEmpty() ? QString() : notInstalled.arg(joinedNames(missing))});
        // Always true, so a repair that gets this far always ends with advice.
        sentences.leftToDo = true;
        return sentences;
    }
    return sentences;
}

// Any other operation gives an empty string, which FailureText reads as "not cancelled".
QString COutcomeWords::CancelledLead(operationTypes_t::operationType operation)
{
    const QString product = ProductName();
    switch (operation) {
    case Operation::OPERATION_INSTALL:
        return tr("%1 installation was cancelled.", "%1 = Name of the product").arg(product);
    case Operation::OPERATION_UNINSTALL:
        return tr("%1 uninstallation was cancelled.", "%1 = Name of the product").arg(product);
    case Operation::OPERATION_REPAIR:
        return tr("%1 repair was cancelled.", "%1 = Name of the product").arg(product);
    default:
        return QString();
    }
}

QString COutcomeWords::NothingChanged(operationTypes_t::operationType operation)
{
    switch (operation) {
    case Operation::OPERATION_INSTALL:
        return tr("Nothing was installed.");
    case Operation::OPERATION_UNINSTALL:
        return tr("Nothing was removed.");
    case Operation::OPERATION_REPAIR:
        return tr("Nothing was repaired.");
    default:
        return QString();
    }
}

// The place chooses the wording. On a page the advice points to the Back button; elsewhere it
// tells the user to start the setup again.
QString COutcomeWords::AdviceFor(result_t result, const operationOutcome_t &outcome, place_t place)
{
    const QString product = ProductName();
    const bool onPage = place == PLACE_MESSAGE_OVER_PAGE;
    // The install's language alone is missing. Only an install stores it
    // (a repair leaves the stored language as it is): the suite is
    // installed anew.
    const bool languageOnly = outcome.operation == Operation::OPERATION_INSTALL && outcome.languageNotStored
        && outcome.interrupted.isEmpty() && outcome.notReached.isEmpty();
    // Checked before the place, so the language advice wins on a page as well.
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
            // Only the uninstall page text depends on the result: complete it after a cancel,
            // retry it after a failure.
            return result == RESULT_CANCELLED
                ? tr("Click Back to go to the maintenance menu and complete the uninstallation.")
                : tr("Click Back to go to the maintenance menu to retry the uninstallation.");
        default:
            return QString();
        }
    }
    // A removal that removed nothing is tried again; a command line does it
    // without the window.
    if (outcome.operation == Operation::OPERATION_UNINSTALL && outcome.finished.isEmpty())
        return tr("To remove %1, start the setup again and choose Uninstall, or start it with %2.",
                  "%1 = Name of the product, %2 = the switches of a removal without the window")
            .arg(product, QStringLiteral("/X /S=1"));
    // The suite is left in part: a repair adds what is missing, a removal
    // takes what stays. A script removes it with the command line's
    // switches.
    return tr("To complete %1, start the setup again and choose Repair; to remove it, choose Uninstall or start the "
              "setup with %2.",
              "%1 = Name of the product, %2 = the switches of a removal without the window")
        .arg(product, QStringLiteral("/X /S=1"));
}

// whenNothingChanged decides whether an outcome with no partial state still yields a sentence;
// otherwise the result is empty.
QString COutcomeWords::OutcomeText(result_t result, const operationOutcome_t &outcome, bool whenNothingChanged,
                                   place_t place)
{
    const sentences_t sentences = Sentences(result, outcome);
    // An empty lead means Sentences found no partial state to report.
    if (sentences.lead.isEmpty()) {
        if (!whenNothingChanged)
            return QString();
        const bool cancelled = result == RESULT_CANCELLED;
        // A cancel with nothing changed gives two sentences, e.g. "… installation was cancelled.
        // Nothing was installed."
        if (cancelled)
            return joinedSentences({CancelledLead(outcome.operation), NothingChanged(outcome.operation)});
        // A failed repair or uninstall with nothing changed gives no text here.
        if (outcome.operation == Operation::OPERATION_INSTALL)
            return tr("%1 was not installed on your computer.", "%1 = Name of the product").arg(ProductName());
        return QString();
    }
    return joinedSentences({sentences.lead, sentences.done, sentences.notDone,
                            sentences.leftToDo ? AdviceFor(result, outcome, place) : QString()});
}

// place decides the form: one line with the code at its end, or paragraphs in which the code
// stands in for a missing description.
QString COutcomeWords::FailureText(result_t result, const operationOutcome_t &outcome, const failure_t &failure,
                                   bool whenNothingChanged, place_t place)
{
    const bool line = place == PLACE_LINE;
    QString head;
    QString left;
    const QString cancelledLead = result == RESULT_CANCELLED ? CancelledLead(outcome.operation) : QString();
    if (!cancelledLead.isEmpty()) {
        // Cancelled first; then what the failure left, the part that
        // failed among it, as a failure tells it, or that nothing changed.
        head = cancelledLead;
        // Read as a failure so that the interrupted part is named as failed. The failure's lead is
        // used only to test for emptiness, since the cancelled lead is already the head, and
        // AdviceFor still gets the real result.
        const sentences_t sentences = Sentences(RESULT_FAILED, outcome);
        left = sentences.lead.isEmpty()
            ? NothingChanged(outcome.operation)
            : joinedSentences({sentences.done, sentences.notDone,
                               sentences.leftToDo ? AdviceFor(result, outcome, place) : QString()});
    } else {
        // Only an uncancelled failure can carry this general heading, and only when failure.headed
        // asks for it.
        head = failure.headed ? tr("Installation operation failed.") : QString();
        left = OutcomeText(RESULT_FAILED, outcome, whenNothingChanged, place);
    }
    // A zero code is left out. Code 5 gives " (5)", whose leading space separates it from the
    // sentence before it.
    const QString code = failure.code != 0 ? QStringLiteral(" (%1)").arg(failure.code) : QString();
    if (line) {
        // simplified collapses the description's line breaks and runs of spaces, so the text stays
        // on one line.
        QString said = joinedSentences({head, failure.description.simplified(), left});
        return said + code;
    }
    // A message shows the code only where the system has no text for it.
    QStringList paragraphs{head, failure.description.isEmpty() ? code : failure.description, left};
    paragraphs.removeAll(QString());
    return paragraphs.join(QStringLiteral("\n\n"));
}

// operation is the one this page is for and overrides the outcome's own operation in every text
// built here.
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
    // The copy carries the page's operation, so Sentences and AdviceFor choose the branch for it
    // and not for the outcome's stored one.
    told.operation = operation;
    if (operation == Operation::OPERATION_INSTALL) {
        // A success skips Sentences, and the default sentences' empty lead leads to the success
        // texts below.
        const sentences_t partly = result != RESULT_SUCCEEDED ? Sentences(result, told) : sentences_t();
        // A non-empty lead means some parts did install: the lead and the done list go in the
        // message, and what is missing plus the advice go in the detail.
        if (!partly.lead.isEmpty()) {
            page.title = withName(tr("%1 not completely installed", "%1 = Name of the product"));
            page.message = joinedSentences({partly.lead, partly.done});
            page.detail = joinedSentences(
                {partly.notDone,
                 partly.leftToDo ? AdviceFor(result, told, PLACE_MESSAGE_OVER_PAGE) : QString()});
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
            const sentences_t partly = Sentences(result, told);
            // "Not completely repaired" needs both a repaired part and something to report;
            // otherwise the title says the product was not repaired.
            page.title = told.finished.isEmpty() || partly.lead.isEmpty()
                ? withName(tr("%1 not repaired", "%1 = Name of the product"))
                : withName(tr("%1 not completely repaired", "%1 = Name of the product"));
            // The full sentences, with the advice always appended, come first. Only when Sentences
            // has nothing to say does the plain cancelled or failed message with its Back hint
            // appear.
            if (!partly.lead.isEmpty())
                page.message = joinedSentences({partly.lead, partly.done, partly.notDone,
                                                AdviceFor(result, told, PLACE_MESSAGE_OVER_PAGE)});
            else if (result == RESULT_CANCELLED)
                page.message = withName(tr("%1 repair was cancelled. Click Back to go to the maintenance menu and "
                                           "complete the repair.",
                                           "%1 = Name of the product"));
            else
                page.message = withName(tr("%1 repair failed. Click Back to go to the maintenance menu and complete "
                                           "the repair.",
                                           "%1 = Name of the product"));
            // Set for every unsuccessful repair, whichever message was chosen above.
            page.detail = tr("Click Cancel to exit without completing the repair.");
        }
    } else if (operation == Operation::OPERATION_UNINSTALL) {
        if (result == RESULT_SUCCEEDED) {
            page.title = withName(tr("%1 uninstalled", "%1 = Name of the product"));
            page.message = withName(tr("%1 has been successfully uninstalled. Click Finish to finish the "
                                       "uninstallation.",
                                       "%1 = Name of the product"));
        } else {
            const sentences_t partly = Sentences(result, told);
            // Needs a removed part as well as a lead; a failure that removed nothing takes the
            // "not uninstalled" texts below even though Sentences had a lead for it.
            if (!told.finished.isEmpty() && !partly.lead.isEmpty()) {
                // What it removed is gone whether it failed or was cancelled.
                page.title = withName(tr("%1 not completely uninstalled", "%1 = Name of the product"));
                page.message = joinedSentences({partly.lead, partly.done, partly.notDone,
                                                AdviceFor(result, told, PLACE_MESSAGE_OVER_PAGE)});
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
            // Set for every unsuccessful uninstall, like the repair's detail.
            page.detail = tr("Click Cancel to exit without completing the uninstallation.");
        }
    }
    // An operation other than install, repair or uninstall gets an all-empty page.
    return page;
}
