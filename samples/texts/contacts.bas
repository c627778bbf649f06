' CONTACTS.BAS - keeps the club's log of radio contacts in CONTACTS.DAT
' Harbourside Amateur Radio Club, written for QBasic, 1996.
' Each record: date, time (UTC), callsign, band, mode, report sent,
' report received, remarks. Fields are stored as quoted text.

DECLARE SUB AddContact ()
DECLARE SUB ListContacts ()
DECLARE SUB FindCall ()
DECLARE SUB CountBands ()
DECLARE FUNCTION AskText$ (prompt$, maxLen%)

CONST LOGFILE = "CONTACTS.DAT"
DIM SHARED bandName$(1 TO 6)
bandName$(1) = "160m": bandName$(2) = "80m": bandName$(3) = "40m"
bandName$(4) = "20m": bandName$(5) = "15m": bandName$(6) = "2m"

DO
    CLS
    PRINT "HARBOURSIDE ARC - CONTACT LOG"
    PRINT
    PRINT "  1  Add a contact"
    PRINT "  2  List all contacts"
    PRINT "  3  Find a callsign"
    PRINT "  4  Count contacts by band"
    PRINT "  5  Quit"
    PRINT
    choice$ = AskText$("Choice", 1)
    SELECT CASE choice$
        CASE "1": AddContact
        CASE "2": ListContacts
        CASE "3": FindCall
        CASE "4": CountBands
        CASE "5": EXIT DO
    END SELECT
LOOP
END

SUB AddContact
    d$ = AskText$("Date (DD/MM/YY)", 8)
    t$ = AskText$("Time UTC (HHMM)", 4)
    c$ = UCASE$(AskText$("Callsign", 10))
    IF c$ = "" THEN EXIT SUB
    PRINT "Bands: ";
    FOR i% = 1 TO 6: PRINT i%; bandName$(i%); "  ";: NEXT i%
    PRINT
    b% = VAL(AskText$("Band number", 1))
    IF b% < 1 OR b% > 6 THEN PRINT "No such band.": SLEEP 2: EXIT SUB
    m$ = UCASE$(AskText$("Mode (SSB, CW, FM)", 3))
    s$ = AskText$("Report sent", 3)
    r$ = AskText$("Report received", 3)
    n$ = AskText$("Remarks", 40)
    f% = FREEFILE
    OPEN LOGFILE FOR APPEND AS #f%
    WRITE #f%, d$, t$, c$, bandName$(b%), m$, s$, r$, n$
    CLOSE #f%
    PRINT "Saved."
    SLEEP 1
END SUB

SUB ListContacts
    f% = FREEFILE
    OPEN LOGFILE FOR APPEND AS #f%: CLOSE #f%
    OPEN LOGFILE FOR INPUT AS #f%
    CLS
    lines% = 0
    DO WHILE NOT EOF(f%)
        INPUT #f%, d$, t$, c$, b$, m$, s$, r$, n$
        PRINT d$; " "; t$; " "; LEFT$(c$ + SPACE$(10), 10); " ";
        PRINT LEFT$(b$ + "    ", 4); " "; LEFT$(m$ + "   ", 3); " ";
        PRINT s$; "/"; r$; " "; n$
        lines% = lines% + 1
        IF lines% MOD 20 = 0 THEN
            PRINT "-- more --": WHILE INKEY$ = "": WEND
        END IF
    LOOP
    CLOSE #f%
    PRINT lines%; "contacts. Press a key."
    WHILE INKEY$ = "": WEND
END SUB

SUB FindCall
    want$ = UCASE$(AskText$("Callsign to find", 10))
    found% = 0
    f% = FREEFILE
    OPEN LOGFILE FOR APPEND AS #f%: CLOSE #f%
    OPEN LOGFILE FOR INPUT AS #f%
    DO WHILE NOT EOF(f%)
        INPUT #f%, d$, t$, c$, b$, m$, s$, r$, n$
        IF INSTR(c$, want$) > 0 THEN
            PRINT d$; " "; t$; " "; c$; " "; b$; " "; m$; " "; n$
            found% = found% + 1
        END IF
    LOOP
    CLOSE #f%
    IF found% = 0 THEN PRINT "Not in the log."
    PRINT "Press a key.": WHILE INKEY$ = "": WEND
END SUB

SUB CountBands
    DIM total%(1 TO 6)
    f% = FREEFILE
    OPEN LOGFILE FOR APPEND AS #f%: CLOSE #f%
    OPEN LOGFILE FOR INPUT AS #f%
    DO WHILE NOT EOF(f%)
        INPUT #f%, d$, t$, c$, b$, m$, s$, r$, n$
        FOR i% = 1 TO 6
            IF b$ = bandName$(i%) THEN total%(i%) = total%(i%) + 1
        NEXT i%
    LOOP
    CLOSE #f%
    FOR i% = 1 TO 6
        PRINT LEFT$(bandName$(i%) + "     ", 5); STRING$(total%(i%) \ 5, "#"); total%(i%)
    NEXT i%
    PRINT "Press a key.": WHILE INKEY$ = "": WEND
END SUB

FUNCTION AskText$ (prompt$, maxLen%)
    PRINT prompt$; ": ";
    LINE INPUT a$
    AskText$ = LEFT$(LTRIM$(RTRIM$(a$)), maxLen%)
END FUNCTION
