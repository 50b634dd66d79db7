#pragma once

#include "enginetypes.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// The words a run ends with: how an install, removal or repair ended, what
// one that failed or was cancelled left on the machine, and what to do
// about it. The completion page, the window's messages and a silent run's
// last line take their texts from here and only choose where each goes.
// Translated in the context "COutcomeWords"; no widget is involved.
class COutcomeWords
{
    Q_DECLARE_TR_FUNCTIONS(COutcomeWords)
public:
    // How the operation ended (the completion page's results share the
    // values).
    enum result_t {
        RESULT_SUCCEEDED = 0,
        RESULT_FAILED = 1,
        RESULT_CANCELLED = 2,
    };

    // The completion page's texts; an empty one leaves its label empty,
    // empty restart texts offer no restart.
    struct pageTexts_t
    {
        QString title;
        QString message;
        QString detail;
        QString restartNow;
        QString restartLater;
    };

    // Where the words of an outcome go: the run's last line (plain text,
    // for a script and a log), a message that stands alone (the run ends
    // with it) or a message with the completion page behind it; the page
    // itself takes PageTexts. A line and a lone message advise to start
    // the setup again; a message over the page gives the page's advice.
    enum place_t {
        PLACE_LINE = 0,
        PLACE_MESSAGE = 1,
        PLACE_MESSAGE_OVER_PAGE = 2,
    };

    // The translated name of the suite.
    static QString ProductName();
    // The names the words of outcome hold, which a label or a message
    // keeps in one piece each where it shows them: the suite's and each
    // part's. The words themselves are plain text; the window keeps these
    // names (and the switches and paths, which it finds itself) whole.
    static QStringList NamesKeptWhole(const operationOutcome_t &outcome);

    // The completion page after the operation ended with result: restart
    // when a package asked for one, startedByUpdater when the maker's
    // updater started the run (no wizard to offer then). An operation that
    // is none of install, uninstall and repair has no texts.
    static pageTexts_t PageTexts(operationTypes_t::operationType operation, result_t result,
                                 const operationOutcome_t &outcome, bool restart, bool startedByUpdater);

    // What the operation of outcome, which failed or was cancelled, left on
    // the machine and what to do about it, as the run's last line and a
    // message without a page behind it say it: what it did and what stays
    // so, what failed or is missing, how to complete the suite or remove
    // it. Empty where it left nothing to name (unless whenNothingChanged: a
    // failed install then says that it installed nothing).
    // A cancelled operation that left nothing to name says that it changed
    // nothing where whenNothingChanged asks.
    static QString OutcomeText(result_t result, const operationOutcome_t &outcome, bool whenNothingChanged,
                               place_t place = PLACE_LINE);

    // A failure as the run tells it: its code (0 for none), the system's
    // text for the code with the cause (the file and what stands there, the
    // error the package sent), and whether the words of a failed operation
    // head it (not where the description says all: another installer
    // holds the root).
    struct failure_t
    {
        uint code = 0;
        QString description;
        bool headed = true;
    };
    // The whole words of an operation that ended with failure: result
    // RESULT_FAILED, or RESULT_CANCELLED where it was cancelled (from
    // outside, or with Cancel on a package's question) and the package gave
    // up with a failure. In this order: that it failed ("Installation
    // operation failed.") or that it was cancelled, the description, what
    // the operation left and what to do (OutcomeText; a cancel names what
    // failed in it, and says that nothing changed where nothing did), and
    // the code. A line gives the code in any case, on one line; a message
    // gives its parts as paragraphs, and the code only where there is no
    // description. outcome tells no operation where the failure came
    // before any.
    static QString FailureText(result_t result, const operationOutcome_t &outcome, const failure_t &failure,
                               bool whenNothingChanged, place_t place);

private:
    // The parts of an outcome: how it ended, what the operation did and
    // what stays so, what it did not do, and
    // whether something is left to do (the advice goes where the words
    // go: AdviceFor).
    struct sentences_t
    {
        QString lead; // how it ended; empty where there is nothing to name
        QString done;
        QString notDone;
        bool leftToDo = false;
    };
    static sentences_t Sentences(result_t result, const operationOutcome_t &outcome);
    // What to do about what an operation left: start the setup again (a
    // line, a lone message), or what the completion page offers.
    static QString AdviceFor(result_t result, const operationOutcome_t &outcome, place_t place);
    // "<suite> <operation> was cancelled."; empty for an operation that is
    // none of install, uninstall and repair.
    static QString CancelledLead(operationTypes_t::operationType operation);
    // "Nothing was installed." (removed, repaired) for the operation.
    static QString NothingChanged(operationTypes_t::operationType operation);
};
