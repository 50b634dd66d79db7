<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Button text</name>
    <message>
        <source>Help</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Reset</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Restore default settings</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Standardeinstellungen wiederherstellen</translation>
    </message>
    <message>
        <source>OK</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>OK</translation>
    </message>
    <message>
        <source>Yes</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Ja</translation>
    </message>
    <message>
        <source>Yes to all</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Ja, alle</translation>
    </message>
    <message>
        <source>Open</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Save</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Save all</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Alle speichern</translation>
    </message>
    <message>
        <source>No</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Nein</translation>
    </message>
    <message>
        <source>No to all</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Nein, keine</translation>
    </message>
    <message>
        <source>Cancel</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Close</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Discard</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Verwerfen</translation>
    </message>
    <message>
        <source>Apply</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>Abort</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Retry</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Ignore</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Ignorieren</translation>
    </message>
    <message>
        <source>Back</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Next</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Exit</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Beenden</translation>
    </message>
</context>
<context>
    <name>CInstallerMainWindow</name>
    <message>
        <source>Initialising failed</source>
        <translation>Initialisierung fehlgeschlagen</translation>
    </message>
    <message>
        <source>Unable to proceed with the Installer execution.</source>
        <translation>Das Installationsprogramm kann nicht fortgesetzt werden.</translation>
    </message>
    <message>
        <source>You do not have sufficient privileges to complete this installation for all users of the computer. Log on as an administrator and then retry this installation.</source>
        <translation>Sie haben nicht die nötigen Rechte, um diese Installation für alle Benutzer des Computers abzuschließen. Melden Sie sich als Administrator an und wiederholen Sie dann die Installation.</translation>
    </message>
    <message>
        <source>The existing version of [2] on the PC cannot be updated using this update package. Installation cannot continue.</source>
        <comment>[2] = Name of the product</comment>
        <translation>Die auf dem PC vorhandene Version von [2] kann mit diesem Aktualisierungspaket nicht aktualisiert werden. Die Installation kann nicht fortgesetzt werden.</translation>
    </message>
    <message>
        <source>Given path is not valid. Please choose another path.</source>
        <translation>Der angegebene Pfad ist ungültig. Bitte wählen Sie einen anderen Pfad.</translation>
    </message>
    <message>
        <source>The selected language is different from the language used when [2] was originally installed. Select the same language that was used in the first installation or start the installation from Control Panel =&gt; Add/Remove Programs.</source>
        <comment>[2] = Name of the product</comment>
        <translation>Die gewählte Sprache unterscheidet sich von der Sprache, in der [2] ursprünglich installiert wurde. Wählen Sie dieselbe Sprache wie bei der ersten Installation, oder starten Sie die Installation über Systemsteuerung =&gt; Software.</translation>
    </message>
    <message>
        <source>The language in this update installation is different from the language used in the original installation. Installation cannot continue.</source>
        <translation>Die Sprache dieser Aktualisierung unterscheidet sich von der Sprache der ursprünglichen Installation. Die Installation kann nicht fortgesetzt werden.</translation>
    </message>
    <message>
        <source>[2] installation requires that [3] [4] or later is installed before you can continue.</source>
        <comment>[2] = Name of the product</comment>
        <translation>Für die Installation von [2] muss [3] [4] oder neuer installiert sein, bevor Sie fortfahren können.</translation>
    </message>
    <message>
        <source>[2] requires Internet Explorer version 6.0. Update your Internet Explorer version and then restart the [2] installation.</source>
        <comment>[2] = Name of the product</comment>
        <translation>[2] benötigt Internet Explorer Version 6.0. Aktualisieren Sie Internet Explorer und starten Sie die Installation von [2] dann erneut.</translation>
    </message>
    <message>
        <source>This operating system is not supported. Installation will not continue. Please refer to the user's guide for supported operating systems.</source>
        <translation>Dieses Betriebssystem wird nicht unterstützt. Die Installation wird nicht fortgesetzt. Die unterstützten Betriebssysteme finden Sie im Benutzerhandbuch.</translation>
    </message>
    <message>
        <source>This version of [2] is already installed on this PC. Installation cancelled.</source>
        <comment>[2] = Name of the product</comment>
        <translation>Diese Version von [2] ist auf diesem PC bereits installiert. Die Installation wurde abgebrochen.</translation>
    </message>
    <message>
        <source>Installation found [2] on this computer. Because [3] and [2] cannot function flawlessly in the same computer, installation was cancelled. To use [3] in this computer, first uninstall [2].</source>
        <comment>[2] = Name of the product blocking the installation, [3] = Name of the product being installed</comment>
        <translation>Die Installation hat [2] auf diesem Computer gefunden. Da [3] und [2] nicht fehlerfrei auf demselben Computer laufen können, wurde die Installation abgebrochen. Um [3] auf diesem Computer zu verwenden, deinstallieren Sie zuerst [2].</translation>
    </message>
    <message>
        <source>The version of [2] already installed on this computer is newer than the one you are trying to install. Installation will not continue.</source>
        <comment>[2] = Name of the product</comment>
        <translation>Die auf diesem Computer installierte Version von [2] ist neuer als die, die Sie installieren möchten. Die Installation wird nicht fortgesetzt.</translation>
    </message>
    <message>
        <source>Another version of [2] has been detected. Please remove it before continuing.</source>
        <comment>[2] = Name of the product</comment>
        <translation>Eine andere Version von [2] wurde gefunden. Bitte entfernen Sie sie, bevor Sie fortfahren.</translation>
    </message>
    <message>
        <source>Installation was unable to uninstall the previous version of [2].</source>
        <comment>[2] = Name of the product</comment>
        <translation>Die vorherige Version von [2] konnte nicht deinstalliert werden.</translation>
    </message>
    <message>
        <source>Hardware installation wizard is open. You must close (cancel) the wizard before continuing. Click OK after closing the wizard, or click Cancel to cancel this installation.</source>
        <translation>Der Hardware-Assistent ist geöffnet. Sie müssen den Assistenten schließen (abbrechen), bevor Sie fortfahren. Klicken Sie nach dem Schließen des Assistenten auf OK, oder klicken Sie auf Abbrechen, um diese Installation abzubrechen.</translation>
    </message>
    <message>
        <source>The USB cable requires at least Service Pack 3 for Windows 2000 or Service Pack 1 for Windows XP. You must update the Windows Service Pack or the USB cable connection will not work. Newest Microsoft Service Pack can be downloaded from Microsoft web page.</source>
        <translation>Das USB-Kabel erfordert mindestens Service Pack 3 für Windows 2000 oder Service Pack 1 für Windows XP. Sie müssen das Windows Service Pack aktualisieren, sonst funktioniert die Verbindung über das USB-Kabel nicht. Das neueste Service Pack können Sie von der Microsoft-Website herunterladen.</translation>
    </message>
    <message>
        <source>The installation has detected a [2] phone connected to your PC via cable. Please disconnect the cable from your PC before continuing.</source>
        <comment>[2] = Name of the product</comment>
        <translation>Die Installation hat ein [2]-Telefon gefunden, das per Kabel mit Ihrem PC verbunden ist. Bitte trennen Sie das Kabel vom PC, bevor Sie fortfahren.</translation>
    </message>
    <message>
        <source>This version of [2] cannot be used with the currently installed version of [3]. Update or uninstall [3] before trying to install [2] again.</source>
        <comment>[2] = Name of the product being installed, [3] = Name of the product blocking the installation</comment>
        <translation>Diese Version von [2] kann nicht mit der installierten Version von [3] verwendet werden. Aktualisieren oder deinstallieren Sie [3], bevor Sie erneut versuchen, [2] zu installieren.</translation>
    </message>
    <message>
        <source>[2] requires [3] in order to function properly. Are you sure you want to continue uninstalling [3]?</source>
        <comment>[2] = Name of the product, [3] = Name of the product required to be installed</comment>
        <translation>[2] benötigt [3], um richtig zu funktionieren. Möchten Sie [3] wirklich deinstallieren?</translation>
    </message>
    <message>
        <source>Critical error</source>
        <translation>Kritischer Fehler</translation>
    </message>
    <message>
        <source>Crital error (code: %1). Cannot proceed.</source>
        <comment>%1 = Error code in numeric format</comment>
        <translation>Kritischer Fehler (Code: %1). Der Vorgang kann nicht fortgesetzt werden.</translation>
    </message>
    <message>
        <source>%1 already installed.</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 ist bereits installiert.</translation>
    </message>
    <message>
        <source>The version of %1 already installed on this computer is newer than the one you are trying to install. Installation will not continue.</source>
        <comment>%1 = Name of the product</comment>
        <translation>Die auf diesem Computer installierte Version von %1 ist neuer als die, die Sie installieren möchten. Die Installation wird nicht fortgesetzt.</translation>
    </message>
    <message>
        <source>Initialisation failed</source>
        <translation>Initialisierung fehlgeschlagen</translation>
    </message>
    <message>
        <source>Installer can not proceed.</source>
        <translation>Das Installationsprogramm kann nicht fortfahren.</translation>
    </message>
    <message>
        <source>You do not have sufficient privileges to complete this installation. Log on as an administrator and retry installation.</source>
        <translation>Sie haben nicht die nötigen Rechte, um diese Installation abzuschließen. Melden Sie sich als Administrator an und wiederholen Sie die Installation.</translation>
    </message>
    <message>
        <source>This operating system is not supported. Installation will not continue.</source>
        <translation>Dieses Betriebssystem wird nicht unterstützt. Die Installation wird nicht fortgesetzt.</translation>
    </message>
    <message>
        <source>This installation requires at least Service Pack %1 for your operating system. You must update the Windows Service Pack before installation can continue.</source>
        <comment>%1 = Minimum required operating system service pack for the installation in numeric format.</comment>
        <translation>Diese Installation erfordert mindestens Service Pack %1 für Ihr Betriebssystem. Sie müssen das Windows Service Pack aktualisieren, bevor die Installation fortgesetzt werden kann.</translation>
    </message>
    <message>
        <source>Installation found %1 on this computer. Installation was cancelled because %1 and %2 cannot function flawlessly on the same computer. To use %2 on this computer, uninstall the other software.</source>
        <comment>%1 = Name of the product that is installed and causes that this installation can not continue, %2 = Name of the product being installed</comment>
        <translation>Die Installation hat %1 auf diesem Computer gefunden. Die Installation wurde abgebrochen, da %1 und %2 nicht fehlerfrei auf demselben Computer laufen können. Um %2 auf diesem Computer zu verwenden, deinstallieren Sie die andere Software.</translation>
    </message>
    <message>
        <source>Installation cannot continue because a required product was not found on your computer. Check the application requirements and install the missing product.</source>
        <translation>Die Installation kann nicht fortgesetzt werden, weil ein erforderliches Produkt auf Ihrem Computer fehlt. Prüfen Sie die Anforderungen der Anwendung und installieren Sie das fehlende Produkt.</translation>
    </message>
    <message>
        <source>Installation found %1 on this computer. Installation was cancelled because %1 and %2 cannot function flawlessly in the same computer. To use %2 on this computer, please update the other software to the latest version.</source>
        <comment>%1 = Name of the product that is installed with unallowed version and causes that this installation can not continue, %2 = Name of the product being installed</comment>
        <translation>Die Installation hat %1 auf diesem Computer gefunden. Die Installation wurde abgebrochen, da %1 und %2 nicht fehlerfrei auf demselben Computer laufen können. Um %2 auf diesem Computer zu verwenden, aktualisieren Sie bitte die andere Software auf die neueste Version.</translation>
    </message>
    <message>
        <source>Windows Media Feature Pack needed</source>
        <comment>Error messabox title</comment>
        <translation>Windows Media Feature Pack erforderlich</translation>
    </message>
    <message>
        <source>Unknown error (code: %1).</source>
        <comment>%1 = Errocode in numeric format.</comment>
        <translation>Unbekannter Fehler (Code: %1).</translation>
    </message>
    <message>
        <source>Cancel installation?</source>
        <translation>Installation abbrechen?</translation>
    </message>
    <message>
        <source>Close the application?</source>
        <translation>Anwendung schließen?</translation>
    </message>
    <message>
        <source>Are you sure you want to close the application?</source>
        <translation>Möchten Sie die Anwendung wirklich schließen?</translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation>Download fehlgeschlagen</translation>
    </message>
    <message>
        <source>The latest version of %1 could not be downloaded. The current version will be installed.</source>
        <comment>%1 = Name of the product</comment>
        <translation>Die neueste Version von %1 konnte nicht heruntergeladen werden. Die aktuelle Version wird installiert.</translation>
    </message>
    <message>
        <source>Update failed</source>
        <translation>Aktualisierung fehlgeschlagen</translation>
    </message>
    <message>
        <source>The downloaded version of %1 could not be started.</source>
        <comment>%1 = Name of the product</comment>
        <translation>Die heruntergeladene Version von %1 konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>Are you sure you want to cancel the %1 installation?</source>
        <comment>%1 = Name of the product</comment>
        <translation>Möchten Sie die Installation von %1 wirklich abbrechen?</translation>
    </message>
    <message>
        <source>Cancel repair?</source>
        <translation>Reparatur abbrechen?</translation>
    </message>
    <message>
        <source>Cancel uninstallation?</source>
        <translation>Deinstallation abbrechen?</translation>
    </message>
    <message>
        <source>Are you sure you want to cancel the %1 repair?</source>
        <comment>%1 = Name of the product</comment>
        <translation>Möchten Sie die Reparatur von %1 wirklich abbrechen?</translation>
    </message>
    <message>
        <source>Are you sure you want to cancel the uninstallation of %1?</source>
        <comment>%1 = Name of the product</comment>
        <translation>Möchten Sie die Deinstallation von %1 wirklich abbrechen?</translation>
    </message>
    <message>
        <source>Get started</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Repair/Uninstall</source>
        <translation>Reparieren/Deinstallieren</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Fertig stellen</translation>
    </message>
    <message>
        <source>Start uninstallation</source>
        <translation>Deinstallation starten</translation>
    </message>
    <message>
        <source>Uninstall %1</source>
        <translatorcomment>The middle step of a removal started with /X, in the step bar, whose steps have no room for the product's name: the page's title above them names it.</translatorcomment>
        <translation>Deinstallieren</translation>
    </message>
    <message>
        <source>Complete uninstallation</source>
        <translation>Deinstallation abschließen</translation>
    </message>
    <message>
        <source>Accept agreement</source>
        <translation>Vertrag annehmen</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>Installieren</translation>
    </message>
    <message>
        <source>Repair</source>
        <translation>Reparieren</translation>
    </message>
    <message>
        <source>Uninstall</source>
        <translation>Deinstallieren</translation>
    </message>
    <message>
        <source>Repair %1</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 reparieren</translation>
    </message>
    <message>
        <source>Uninstall %1</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 deinstallieren</translation>
    </message>
    <message>
        <source>Corvane Marl Suite</source>
        <translation>Corvane Marl Suite</translation>
    </message>
    <message>
        <source>Maintenance</source>
        <translation>Wartung</translation>
    </message>
    <message>
        <source>Update Corvane Marl Suite</source>
        <translation>Corvane Marl Suite aktualisieren</translation>
    </message>
    <message>
        <source>Install %1</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 installieren</translation>
    </message>
    <message>
        <source>Complete uninstallation</source>
        <comment>Complete as a verb</comment>
        <translation>Deinstallation abschließen</translation>
    </message>
    <message>
        <source>Repair Corvane Marl Suite</source>
        <translation>Corvane Marl Suite reparieren</translation>
    </message>
    <message>
        <source>a catalogue</source>
        <translation>einen Sprachkatalog</translation>
    </message>
    <message>
        <source>%1 requires that the Media Feature Pack for N and KN editions of Windows 7 is installed on your computer. You can download the pack from &lt;a href=&quot;%2&quot;&gt;Microsoft&lt;/a&gt;. After installing the pack, you can try to install %1 again.</source>
        <comment>%1 = Corvane Marl Suite product name; %2 URL to the appropriate web page</comment>
        <translation>%1 erfordert das Media Feature Pack für die N- und KN-Editionen von Windows 7 auf Ihrem Computer. Sie können das Paket bei &lt;a href=&quot;%2&quot;&gt;Microsoft&lt;/a&gt; herunterladen. Nach der Installation des Pakets können Sie erneut versuchen, %1 zu installieren.</translation>
    </message>
</context>
<context>
    <name>CInstallerUtils</name>
    <message>
        <source>Arabic</source>
        <translation>Arabisch</translation>
    </message>
    <message>
        <source>Chinese (Taiwan)</source>
        <translation>Chinesisch (Taiwan)</translation>
    </message>
    <message>
        <source>Czech</source>
        <translation>Tschechisch</translation>
    </message>
    <message>
        <source>Danish</source>
        <translation>Dänisch</translation>
    </message>
    <message>
        <source>German</source>
        <translation>Deutsch</translation>
    </message>
    <message>
        <source>Greek</source>
        <translation>Griechisch</translation>
    </message>
    <message>
        <source>English (US)</source>
        <translation>Englisch (USA)</translation>
    </message>
    <message>
        <source>Spanish (Spain)</source>
        <translation>Spanisch (Spanien)</translation>
    </message>
    <message>
        <source>Finnish</source>
        <translation>Finnisch</translation>
    </message>
    <message>
        <source>French</source>
        <translation>Französisch</translation>
    </message>
    <message>
        <source>Hebrew</source>
        <translation>Hebräisch</translation>
    </message>
    <message>
        <source>Hungarian</source>
        <translation>Ungarisch</translation>
    </message>
    <message>
        <source>Italian</source>
        <translation>Italienisch</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>Japanisch</translation>
    </message>
    <message>
        <source>Korean</source>
        <translation>Koreanisch</translation>
    </message>
    <message>
        <source>Dutch</source>
        <translation>Niederländisch</translation>
    </message>
    <message>
        <source>Norwegian</source>
        <translation>Norwegisch</translation>
    </message>
    <message>
        <source>Polish</source>
        <translation>Polnisch</translation>
    </message>
    <message>
        <source>Portuguese (Brazil)</source>
        <translation>Portugiesisch (Brasilien)</translation>
    </message>
    <message>
        <source>Romanian</source>
        <translation>Rumänisch</translation>
    </message>
    <message>
        <source>Russian</source>
        <translation>Russisch</translation>
    </message>
    <message>
        <source>Croatian</source>
        <translation>Kroatisch</translation>
    </message>
    <message>
        <source>Slovak</source>
        <translation>Slowakisch</translation>
    </message>
    <message>
        <source>Filipino</source>
        <translation>Filipino</translation>
    </message>
    <message>
        <source>Swedish</source>
        <translation>Schwedisch</translation>
    </message>
    <message>
        <source>Thai</source>
        <translation>Thailändisch</translation>
    </message>
    <message>
        <source>Turkish</source>
        <translation>Türkisch</translation>
    </message>
    <message>
        <source>Indonesian</source>
        <translation>Indonesisch</translation>
    </message>
    <message>
        <source>Ukrainian</source>
        <translation>Ukrainisch</translation>
    </message>
    <message>
        <source>Slovenian</source>
        <translation>Slowenisch</translation>
    </message>
    <message>
        <source>Estonian</source>
        <translation>Estnisch</translation>
    </message>
    <message>
        <source>Latvian</source>
        <translation>Lettisch</translation>
    </message>
    <message>
        <source>Lithuanian</source>
        <translation>Litauisch</translation>
    </message>
    <message>
        <source>Vietnamese</source>
        <translation>Vietnamesisch</translation>
    </message>
    <message>
        <source>Hindi</source>
        <translation>Hindi</translation>
    </message>
    <message>
        <source>Malay</source>
        <translation>Malaiisch</translation>
    </message>
    <message>
        <source>Chinese (P.R.C)</source>
        <translation>Chinesisch (VR China)</translation>
    </message>
    <message>
        <source>English (UK)</source>
        <translation>Englisch (GB)</translation>
    </message>
    <message>
        <source>Spanish (American)</source>
        <translation>Spanisch (Lateinamerika)</translation>
    </message>
    <message>
        <source>Portuguese (Portugal)</source>
        <translation>Portugiesisch (Portugal)</translation>
    </message>
    <message>
        <source>Chinese (Hong Kong)</source>
        <translation>Chinesisch (Hongkong)</translation>
    </message>
    <message>
        <source>French (Canada)</source>
        <translation>Französisch (Kanada)</translation>
    </message>
</context>
<context>
    <name>CInstallerWizard</name>
    <message>
        <source>Finish</source>
        <translation>Fertig stellen</translation>
    </message>
    <message>
        <source>I accept</source>
        <translation>Ich stimme zu</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Fortfahren</translation>
    </message>
</context>
<context>
    <name>Dialog caption</name>
    <message>
        <source>Close</source>
        <comment>Tooltip/menu item for the close button in the caption</comment>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Minimise</source>
        <comment>Tooltip/menu item for the minimize button in the caption</comment>
        <translation>Minimieren</translation>
    </message>
    <message>
        <source>Maximise</source>
        <comment>Tooltip/menu item for the maximize button in the caption</comment>
        <translation>Maximieren</translation>
    </message>
    <message>
        <source>Restore</source>
        <comment>Tooltip/menu item for the restore button in the caption</comment>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Move</source>
        <comment>Menu item for the moving the window in the system menu</comment>
        <translation>Verschieben</translation>
    </message>
    <message>
        <source>Resize</source>
        <comment>Menu item for the resizing the window in the system menu</comment>
        <translation>Größe ändern</translation>
    </message>
</context>
<context>
    <name>Message box icon</name>
    <message>
        <source>Question</source>
        <comment>What a screen reader says of the picture beside a message.</comment>
        <translation>Frage</translation>
    </message>
    <message>
        <source>Warning</source>
        <comment>What a screen reader says of the picture beside a message.</comment>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Error</source>
        <comment>What a screen reader says of the picture beside a message.</comment>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Information</source>
        <comment>What a screen reader says of the picture beside a message.</comment>
        <translation>Information</translation>
    </message>
</context>
<context>
    <name>CLanguagePage</name>
    <message>
        <source>Start by selecting the installation language</source>
        <comment>Text on top of the language selection list view.</comment>
        <translation>Wählen Sie zuerst die Sprache der Installation</translation>
    </message>
</context>
<context>
    <name>CWelcomePage</name>
    <message>
        <source>Corvane Marl Suite</source>
        <translation>Corvane Marl Suite</translation>
    </message>
    <message>
        <source>Checking the internet for the latest version of %1</source>
        <comment>%1 = Name of the product</comment>
        <translation>Im Internet wird nach der neuesten Version von %1 gesucht</translation>
    </message>
    <message>
        <source>There is an updated version of %1 available. What would you like to do?</source>
        <comment>%1 = Name of the product</comment>
        <translation>Es ist eine neuere Version von %1 verfügbar. Was möchten Sie tun?</translation>
    </message>
    <message>
        <source>Download and install the latest version (highly recommended)</source>
        <translation>Die neueste Version herunterladen und installieren (dringend empfohlen)</translation>
    </message>
    <message>
        <source>Install the current version</source>
        <translation>Die vorliegende Version installieren</translation>
    </message>
    <message>
        <source>You are installing the latest version of %1.</source>
        <comment>%1 = Name of the product</comment>
        <translation>Sie installieren die neueste Version von %1.</translation>
    </message>
    <message>
        <source>Download</source>
        <comment>button text when user has selected to download new version</comment>
        <translation>Herunterladen</translation>
    </message>
    <message>
        <source>The internet could not be checked for a newer version of %1. The version of this installer will be installed.</source>
        <comment>%1 = Name of the product</comment>
        <translation>Im Internet konnte nicht nach einer neueren Version von %1 gesucht werden. Die Version dieses Installationsprogramms wird installiert.</translation>
    </message>
</context>
<context>
    <name>CDownloadPage</name>
    <message>
        <source>Corvane Marl Suite</source>
        <translation>Corvane Marl Suite</translation>
    </message>
    <message>
        <source>Downloading %1</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 wird heruntergeladen</translation>
    </message>
    <message>
        <source>Download complete. Corvane Installer must be restarted in order to continue with the installation. Click Restart to restart the installer and to proceed to the license agreement.</source>
        <translation>Download abgeschlossen. Das Corvane-Installationsprogramm muss neu gestartet werden, um mit der Installation fortzufahren. Klicken Sie auf „Neu starten“, um das Installationsprogramm neu zu starten und zur Lizenzvereinbarung zu gelangen.</translation>
    </message>
    <message>
        <source>About %1 hours %2 minutes left</source>
        <comment>%1 = remaining hours, %2 = remaining minutes</comment>
        <translation>Noch etwa %1 Stunden %2 Minuten</translation>
    </message>
    <message>
        <source>About %1 minutes %2 seconds left</source>
        <comment>%1 = remaining minutes, %2 = remaining seconds</comment>
        <translation>Noch etwa %1 Minuten %2 Sekunden</translation>
    </message>
    <message>
        <source>About %1 seconds left</source>
        <comment>%1 = remaining seconds</comment>
        <translation>Noch etwa %1 Sekunden</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Neu starten</translation>
    </message>
</context>
<context>
    <name>CLicensePage</name>
    <message>
        <source>Read the following licence agreement carefully. You need to accept the terms of the agreement to be able to install %1.</source>
        <comment>%1 = Name of the product</comment>
        <translation>Lesen Sie die folgende Lizenzvereinbarung sorgfältig durch. Sie müssen den Bedingungen zustimmen, um %1 installieren zu können.</translation>
    </message>
    <message>
        <source>Save as text file</source>
        <translation>Als Textdatei speichern</translation>
    </message>
    <message>
        <source>%1 Licence Agreement.txt</source>
        <comment>%1 = Name of the product; file name for license agreement</comment>
        <translation>%1 Lizenzvereinbarung.txt</translation>
    </message>
    <message>
        <source>(*.txt)</source>
        <translation>Textdateien (*.txt)</translation>
    </message>
    <message>
        <source>The licence agreement was not saved</source>
        <translation>Die Lizenzvereinbarung wurde nicht gespeichert</translation>
    </message>
    <message>
        <source>The licence agreement could not be saved as %1.

%2</source>
        <comment>%1 = the chosen file, %2 = the system&apos;s reason</comment>
        <translation>Die Lizenzvereinbarung konnte nicht als %1 gespeichert werden.

%2</translation>
    </message>
    <message>
        <source>a licence picture</source>
        <translation>ein Lizenzbild</translation>
    </message>
    <message>
        <source>a licence text</source>
        <translation>einen Lizenztext</translation>
    </message>
</context>
<context>
    <name>CMaintenancePage</name>
    <message>
        <source>Corvane Marl Suite</source>
        <translation>Corvane Marl Suite</translation>
    </message>
    <message>
        <source>Repair your %1 installation</source>
        <comment>%1 = Name of the product</comment>
        <translation>Ihre Installation von %1 reparieren</translation>
    </message>
    <message>
        <source>Uninstall %1 from your computer</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 von Ihrem Computer deinstallieren</translation>
    </message>
    <message>
        <source>Repair your %1 installation or remove the application completely.</source>
        <comment>%1 = Name of the product</comment>
        <translation>Reparieren Sie Ihre Installation von %1, oder entfernen Sie die Anwendung vollständig.</translation>
    </message>
    <message>
        <source>Repair</source>
        <translation>Reparieren</translation>
    </message>
    <message>
        <source>Uninstall</source>
        <translation>Deinstallieren</translation>
    </message>
</context>
<context>
    <name>CProgressPage</name>
    <message>
        <source>Corvane Marl Suite</source>
        <translation>Corvane Marl Suite</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Wird abgebrochen...</translation>
    </message>
    <message>
        <source>Installing %1</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 wird installiert</translation>
    </message>
    <message>
        <source>Repairing %1</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 wird repariert</translation>
    </message>
    <message>
        <source>Uninstalling %1</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 wird deinstalliert</translation>
    </message>
    <message>
        <source>This may take several minutes. Please wait.</source>
        <translation>Dies kann einige Minuten dauern. Bitte warten Sie.</translation>
    </message>
</context>
<context>
    <name>CCompletePage</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>COutcomeWords</name>
    <message>
        <source>Corvane Marl Suite</source>
        <translation>Corvane Marl Suite</translation>
    </message>
    <message>
        <source>Before you can use the application, you must restart your computer.</source>
        <translation>Bevor Sie die Anwendung verwenden können, müssen Sie den Computer neu starten.</translation>
    </message>
    <message>
        <source>%1 not installed</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 nicht installiert</translation>
    </message>
    <message>
        <source>%1 was not installed on your computer.</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 wurde nicht auf Ihrem Computer installiert.</translation>
    </message>
    <message>
        <source>%1 installed</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 installiert</translation>
    </message>
    <message>
        <source>%1 has been successfully installed on your computer.</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 wurde erfolgreich auf Ihrem Computer installiert.</translation>
    </message>
    <message>
        <source>I want to restart my computer now (highly recommended)</source>
        <translation>Ich möchte den Computer jetzt neu starten (dringend empfohlen)</translation>
    </message>
    <message>
        <source>I will restart my computer later</source>
        <translation>Ich starte den Computer später neu</translation>
    </message>
    <message>
        <source>Click Finish to start a wizard, which will guide you to make the most of your new application in a few easy steps.</source>
        <translation>Klicken Sie auf „Fertig stellen“, um einen Assistenten zu starten, der Ihnen in wenigen einfachen Schritten zeigt, wie Sie Ihre neue Anwendung optimal nutzen.</translation>
    </message>
    <message>
        <source>%1 repaired</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 repariert</translation>
    </message>
    <message>
        <source>%1 has been successfully repaired.</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 wurde erfolgreich repariert.</translation>
    </message>
    <message>
        <source>%1 has been successfully repaired. Click Finish to finish the repair.</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 wurde erfolgreich repariert. Klicken Sie auf „Fertig stellen“, um die Reparatur abzuschließen.</translation>
    </message>
    <message>
        <source>%1 not repaired</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 nicht repariert</translation>
    </message>
    <message>
        <source>%1 repair was cancelled. Click Back to go to the maintenance menu and complete the repair.</source>
        <comment>%1 = Name of the product</comment>
        <translation>Die Reparatur von %1 wurde abgebrochen. Klicken Sie auf „Zurück“, um zum Wartungsmenü zu gelangen und die Reparatur abzuschließen.</translation>
    </message>
    <message>
        <source>%1 repair failed. Click Back to go to the maintenance menu and complete the repair.</source>
        <comment>%1 = Name of the product</comment>
        <translation>Die Reparatur von %1 ist fehlgeschlagen. Klicken Sie auf „Zurück“, um zum Wartungsmenü zu gelangen und die Reparatur abzuschließen.</translation>
    </message>
    <message>
        <source>Click Cancel to exit without completing the repair.</source>
        <translation>Klicken Sie auf „Abbrechen“, um das Programm ohne Abschluss der Reparatur zu beenden.</translation>
    </message>
    <message>
        <source>%1 uninstalled</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 deinstalliert</translation>
    </message>
    <message>
        <source>%1 has been successfully uninstalled. Click Finish to finish the uninstallation.</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 wurde erfolgreich deinstalliert. Klicken Sie auf „Fertig stellen“, um die Deinstallation abzuschließen.</translation>
    </message>
    <message>
        <source>%1 not uninstalled</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 nicht deinstalliert</translation>
    </message>
    <message>
        <source>%1 uninstallation was cancelled. Click Back to go to the maintenance menu and complete the uninstallation.</source>
        <comment>%1 = Name of the product</comment>
        <translation>Die Deinstallation von %1 wurde abgebrochen. Klicken Sie auf „Zurück“, um zum Wartungsmenü zu gelangen und die Deinstallation abzuschließen.</translation>
    </message>
    <message>
        <source>%1 uninstallation failed. Click Back to go to the maintenance menu to retry the uninstallation.</source>
        <comment>%1 = Name of the product</comment>
        <translation>Die Deinstallation von %1 ist fehlgeschlagen. Klicken Sie auf „Zurück“, um zum Wartungsmenü zu gelangen und die Deinstallation erneut zu versuchen.</translation>
    </message>
    <message>
        <source>Click Cancel to exit without completing the uninstallation.</source>
        <translation>Klicken Sie auf „Abbrechen“, um das Programm ohne Abschluss der Deinstallation zu beenden.</translation>
    </message>
    <message>
        <source>These parts are not installed: %1.</source>
        <comment>%1 = names of the parts, in a list</comment>
        <translation>Diese Teile sind nicht installiert: %1.</translation>
    </message>
    <message>
        <source>To complete %1, start the setup again and choose Repair; to remove it, choose Uninstall or start the setup with %2.</source>
        <comment>%1 = Name of the product, %2 = the switches of a removal without the window</comment>
        <translation>Um %1 zu vervollständigen, starten Sie das Installationsprogramm erneut und wählen Sie „Reparieren“; zum Entfernen wählen Sie „Deinstallieren“ oder starten es mit %2.</translation>
    </message>
    <message>
        <source>Start the setup again: Repair completes %1, Uninstall removes it.</source>
        <comment>%1 = Name of the product</comment>
        <translation>Starten Sie das Installationsprogramm erneut: „Reparieren“ vervollständigt %1, „Deinstallieren“ entfernt es.</translation>
    </message>
    <message>
        <source>%1 repair was cancelled.</source>
        <comment>%1 = Name of the product</comment>
        <translation>Die Reparatur von %1 wurde abgebrochen.</translation>
    </message>
    <message>
        <source>%1 repair failed.</source>
        <comment>%1 = Name of the product</comment>
        <translation>Die Reparatur von %1 ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>These parts were repaired: %1.</source>
        <comment>%1 = names of the repaired parts, in a list</comment>
        <translation>Diese Teile wurden repariert: %1.</translation>
    </message>
    <message>
        <source>%1 could not be repaired.</source>
        <comment>%1 = Name of the part that failed</comment>
        <translation>%1 konnte nicht repariert werden.</translation>
    </message>
    <message>
        <source>%1 not completely repaired</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 nicht vollständig repariert</translation>
    </message>
    <message>
        <source>Click Back to go to the maintenance menu and complete the repair.</source>
        <translation>Klicken Sie auf „Zurück“, um zum Wartungsmenü zu gelangen und die Reparatur abzuschließen.</translation>
    </message>
    <message>
        <source>Click Back to go to the maintenance menu and complete the uninstallation.</source>
        <translation>Klicken Sie auf „Zurück“, um zum Wartungsmenü zu gelangen und die Deinstallation abzuschließen.</translation>
    </message>
    <message>
        <source>%1 not completely installed</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 nicht vollständig installiert</translation>
    </message>
    <message>
        <source>%1 could not be installed.</source>
        <comment>%1 = Name of the part that failed</comment>
        <translation>%1 konnte nicht installiert werden.</translation>
    </message>
    <message>
        <source>%1 not completely uninstalled</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 nicht vollständig deinstalliert</translation>
    </message>
    <message>
        <source>Click Back to go to the maintenance menu to retry the uninstallation.</source>
        <translation>Klicken Sie auf „Zurück“, um zum Wartungsmenü zu gelangen und die Deinstallation erneut zu versuchen.</translation>
    </message>
    <message>
        <source>The installation language could not be stored.</source>
        <translation>Die Installationssprache konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>, </source>
        <comment>separator between the names of a list</comment>
        <translation>, </translation>
    </message>
    <message>
        <source>These add-ons stay installed too, as removing the suite keeps them: %1.</source>
        <comment>%1 = names of the add-ons, in a list</comment>
        <translation>Diese Erweiterungen bleiben ebenfalls installiert, da sie beim Entfernen der Suite erhalten bleiben: %1.</translation>
    </message>
    <message>
        <source>To store it, uninstall %1 and install it again.</source>
        <comment>%1 = Name of the product</comment>
        <translation>Um sie zu speichern, deinstallieren Sie %1 und installieren Sie sie erneut.</translation>
    </message>
    <message>
        <source>%1 installation was cancelled.</source>
        <comment>%1 = Name of the product</comment>
        <translation>Die Installation von %1 wurde abgebrochen.</translation>
    </message>
    <message>
        <source>%1 uninstallation was cancelled.</source>
        <comment>%1 = Name of the product</comment>
        <translation>Die Deinstallation von %1 wurde abgebrochen.</translation>
    </message>
    <message>
        <source>%1 was not completely installed.</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 wurde nicht vollständig installiert.</translation>
    </message>
    <message>
        <source>%1 was not completely uninstalled.</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 wurde nicht vollständig deinstalliert.</translation>
    </message>
    <message>
        <source>%1 was not uninstalled.</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 wurde nicht deinstalliert.</translation>
    </message>
    <message>
        <source>These parts stay installed on your computer: %1.</source>
        <comment>%1 = names of the installed parts, in a list</comment>
        <translation>Diese Teile bleiben auf Ihrem Computer installiert: %1.</translation>
    </message>
    <message>
        <source>These parts were removed: %1.</source>
        <comment>%1 = names of the removed parts, in a list</comment>
        <translation>Diese Teile wurden entfernt: %1.</translation>
    </message>
    <message>
        <source>Nothing was installed.</source>
        <translation>Es wurde nichts installiert.</translation>
    </message>
    <message>
        <source>Nothing was removed.</source>
        <translation>Es wurde nichts entfernt.</translation>
    </message>
    <message>
        <source>Nothing was repaired.</source>
        <translation>Es wurde nichts repariert.</translation>
    </message>
    <message>
        <source>To remove %1, start the setup again and choose Uninstall, or start it with %2.</source>
        <comment>%1 = Name of the product, %2 = the switches of a removal without the window</comment>
        <translation>Um %1 zu entfernen, starten Sie das Installationsprogramm erneut und wählen Sie „Deinstallieren“, oder starten Sie es mit %2.</translation>
    </message>
    <message>
        <source>Installation operation failed.</source>
        <translation>Der Installationsvorgang ist fehlgeschlagen.</translation>
    </message>
</context>
<context>
    <name>CRootRefusals</name>
    <message>
        <source>The system root %1 cannot be made: %2</source>
        <comment>%1 = the folder of the system root; %2 = what keeps it from being made, a sentence of its own</comment>
        <translation>Der Systemstammordner %1 kann nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>The system cannot give its program files folder: %1</source>
        <comment>%1 = what stands in its way, a sentence</comment>
        <translation>Das System kann seinen Programmordner nicht bereitstellen: %1</translation>
    </message>
    <message>
        <source>The system cannot give its common application data folder: %1</source>
        <comment>%1 = what stands in its way, a sentence</comment>
        <translation>Das System kann seinen gemeinsamen Anwendungsdatenordner nicht bereitstellen: %1</translation>
    </message>
    <message>
        <source>The system cannot give its temporary folder: %1</source>
        <comment>%1 = what stands in its way, a sentence</comment>
        <translation>Das System kann seinen temporären Ordner nicht bereitstellen: %1</translation>
    </message>
    <message>
        <source>%1 %2; %3.</source>
        <comment>The form of every refusal: %1 = a file or folder; %2 = what is wrong with it; %3 = what to do about it</comment>
        <translation>%1 %2; %3.</translation>
    </message>
    <message>
        <source>a plain file</source>
        <translation>eine normale Datei</translation>
    </message>
    <message>
        <source>a folder</source>
        <translation>ein Ordner</translation>
    </message>
    <message>
        <source>a fifo</source>
        <translation>ein FIFO</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>ein Socket</translation>
    </message>
    <message>
        <source>a device</source>
        <translation>ein Gerät</translation>
    </message>
    <message>
        <source>a symbolic link</source>
        <translation>ein symbolischer Link</translation>
    </message>
    <message>
        <source>of an unknown kind</source>
        <translation>von unbekannter Art</translation>
    </message>
    <message>
        <source>the next run makes the folder</source>
        <translation>der nächste Lauf legt den Ordner an</translation>
    </message>
    <message>
        <source>this user cannot make the folder in %1: %2; make it there, or give this user the right to write to %1</source>
        <comment>%1 = the folder that holds it; %2 = the system's error text</comment>
        <translation>dieser Benutzer kann den Ordner in %1 nicht anlegen: %2; legen Sie ihn dort an, oder geben Sie diesem Benutzer das Recht zum Schreiben in %1</translation>
    </message>
    <message>
        <source>cannot be read by this user</source>
        <translation>kann von diesem Benutzer nicht gelesen werden</translation>
    </message>
    <message>
        <source>cannot be written by this user</source>
        <translation>kann von diesem Benutzer nicht beschrieben werden</translation>
    </message>
    <message>
        <source>cannot be searched by this user</source>
        <translation>kann von diesem Benutzer nicht durchsucht werden</translation>
    </message>
    <message>
        <source>cannot be read or written by this user</source>
        <translation>kann von diesem Benutzer weder gelesen noch beschrieben werden</translation>
    </message>
    <message>
        <source>cannot be read or searched by this user</source>
        <translation>kann von diesem Benutzer weder gelesen noch durchsucht werden</translation>
    </message>
    <message>
        <source>cannot be written or searched by this user</source>
        <translation>kann von diesem Benutzer weder beschrieben noch durchsucht werden</translation>
    </message>
    <message>
        <source>cannot be read, written or searched by this user</source>
        <translation>kann von diesem Benutzer weder gelesen noch beschrieben noch durchsucht werden</translation>
    </message>
    <message>
        <source>give this user the right to read it</source>
        <translation>geben Sie diesem Benutzer das Recht zum Lesen</translation>
    </message>
    <message>
        <source>give this user the right to write it</source>
        <translation>geben Sie diesem Benutzer das Recht zum Schreiben</translation>
    </message>
    <message>
        <source>give this user the right to search it</source>
        <translation>geben Sie diesem Benutzer das Recht zum Durchsuchen</translation>
    </message>
    <message>
        <source>give this user the right to read and write it</source>
        <translation>geben Sie diesem Benutzer das Recht zum Lesen und Schreiben</translation>
    </message>
    <message>
        <source>give this user the right to read and search it</source>
        <translation>geben Sie diesem Benutzer das Recht zum Lesen und Durchsuchen</translation>
    </message>
    <message>
        <source>give this user the right to write and search it</source>
        <translation>geben Sie diesem Benutzer das Recht zum Schreiben und Durchsuchen</translation>
    </message>
    <message>
        <source>give this user the right to read, write and search it</source>
        <translation>geben Sie diesem Benutzer das Recht zum Lesen, Schreiben und Durchsuchen</translation>
    </message>
    <message>
        <source>%1 (mode %2)</source>
        <comment>%1 = what this user cannot do; %2 = the entry's mode in octal, as 0555</comment>
        <translation>%1 (Modus %2)</translation>
    </message>
    <message>
        <source>INSTALLER_SYSROOT names a folder whose name is not valid text in the system's encoding; give the system root a folder whose name is.</source>
        <translation>INSTALLER_SYSROOT nennt einen Ordner, dessen Name in der Zeichenkodierung des Systems kein gültiger Text ist; wählen Sie als Systemstammordner einen Ordner mit gültigem Namen.</translation>
    </message>
    <message>
        <source>lies on a file system mounted read-only</source>
        <translation>liegt auf einem schreibgeschützt eingehängten Dateisystem</translation>
    </message>
    <message>
        <source>lies on a file system mounted read-only at %1</source>
        <comment>%1 = the folder it is mounted at</comment>
        <translation>liegt auf einem unter %1 schreibgeschützt eingehängten Dateisystem</translation>
    </message>
    <message>
        <source>mount it for writing</source>
        <translation>hängen Sie es beschreibbar ein</translation>
    </message>
    <message>
        <source>lies on a disk that is full (%1)</source>
        <comment>%1 = the system's error text</comment>
        <translation>liegt auf einem vollen Datenträger (%1)</translation>
    </message>
    <message>
        <source>free space on it</source>
        <translation>schaffen Sie dort freien Speicherplatz</translation>
    </message>
    <message>
        <source>is %1, not a folder</source>
        <comment>%1 = a plain file, a fifo, ...</comment>
        <translation>ist %1, kein Ordner</translation>
    </message>
    <message>
        <source>remove it (%1)</source>
        <comment>%1 = what becomes of the folder then</comment>
        <translation>entfernen Sie es (%1)</translation>
    </message>
    <message>
        <source>is %1, not a plain file</source>
        <comment>%1 = a folder, a fifo, ...</comment>
        <translation>ist %1, keine normale Datei</translation>
    </message>
    <message>
        <source>remove it (the next run makes the file)</source>
        <translation>entfernen Sie es (der nächste Lauf legt die Datei an)</translation>
    </message>
    <message>
        <source>remove it</source>
        <translation>entfernen Sie es</translation>
    </message>
    <message>
        <source>is a symbolic link, and the root's own folders are never reached through one</source>
        <translation>ist ein symbolischer Link, und die eigenen Ordner des Systemstammordners werden nie über einen Link erreicht</translation>
    </message>
    <message>
        <source>is a symbolic link to %1, and the root's own folders are never reached through one</source>
        <comment>%1 = where the link leads</comment>
        <translation>ist ein symbolischer Link auf %1, und die eigenen Ordner des Systemstammordners werden nie über einen Link erreicht</translation>
    </message>
    <message>
        <source>%1 does not exist (%2).</source>
        <comment>%1 = a folder; %2 = what becomes of it</comment>
        <translation>%1 existiert nicht (%2).</translation>
    </message>
    <message>
        <source>is a symbolic link that leads round in a loop</source>
        <translation>ist ein symbolischer Link, der im Kreis führt</translation>
    </message>
    <message>
        <source>remove it, or name another system root</source>
        <translation>entfernen Sie ihn, oder nennen Sie einen anderen Systemstammordner</translation>
    </message>
    <message>
        <source>has a name longer than the %1 bytes a name may have</source>
        <translation>hat einen Namen, der länger ist als die %1 Bytes, die ein Name haben darf</translation>
    </message>
    <message>
        <source>name another system root, with shorter names</source>
        <translation>nennen Sie einen anderen Systemstammordner mit kürzeren Namen</translation>
    </message>
    <message>
        <source>is longer than the %1 bytes a path may have</source>
        <translation>ist länger als die %1 Bytes, die ein Pfad haben darf</translation>
    </message>
    <message>
        <source>name another system root, with a shorter path</source>
        <translation>nennen Sie einen anderen Systemstammordner mit einem kürzeren Pfad</translation>
    </message>
    <message>
        <source>cannot be made or opened: %1</source>
        <comment>%1 = the system's error text</comment>
        <translation>kann nicht angelegt oder geöffnet werden: %1</translation>
    </message>
    <message>
        <source>make the folder, or name another system root</source>
        <translation>legen Sie den Ordner an, oder nennen Sie einen anderen Systemstammordner</translation>
    </message>
    <message>
        <source>%1 cannot be opened: %2.</source>
        <comment>%1 = a file or folder; %2 = the system's error text</comment>
        <translation>%1 kann nicht geöffnet werden: %2.</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2.</source>
        <comment>%1 = a file or folder; %2 = the system's error text</comment>
        <translation>%1 kann nicht gelesen werden: %2.</translation>
    </message>
    <message>
        <source>%1 cannot be locked: %2.</source>
        <comment>%1 = a file; %2 = the system's error text</comment>
        <translation>%1 kann nicht gesperrt werden: %2.</translation>
    </message>
    <message>
        <source>%1 cannot be looked at: %2.</source>
        <comment>%1 = a file or folder; %2 = the system's error text</comment>
        <translation>%1 kann nicht untersucht werden: %2.</translation>
    </message>
    <message>
        <source>%1 is a symbolic link; remove it, or put a file in its place.</source>
        <translation>%1 ist ein symbolischer Link; entfernen Sie ihn, oder legen Sie an seiner Stelle eine Datei ab.</translation>
    </message>
    <message>
        <source>%1 is a folder; remove it, or put a file in its place.</source>
        <translation>%1 ist ein Ordner; entfernen Sie ihn, oder legen Sie an seiner Stelle eine Datei ab.</translation>
    </message>
    <message>
        <source>%1 is not a plain file (a fifo, a socket or a device); remove it, or put a file in its place.</source>
        <translation>%1 ist keine normale Datei (ein FIFO, ein Socket oder ein Gerät); entfernen Sie es, oder legen Sie an seiner Stelle eine Datei ab.</translation>
    </message>
    <message>
        <source>%1 holds %2 bytes, more than the %3 MiB an ini file of the system root may hold; remove it, or put a smaller file in its place.</source>
        <comment>%1 = the file; %2 = its size; %3 = the most it may hold</comment>
        <translation>%1 enthält %2 Bytes, mehr als die %3 MiB, die eine INI-Datei des Systemstammordners enthalten darf; entfernen Sie sie, oder legen Sie an ihrer Stelle eine kleinere Datei ab.</translation>
    </message>
    <message>
        <source>The system keeps no folder %1.</source>
        <comment>%1 = the number of a system folder</comment>
        <translation>Das System führt keinen Ordner %1.</translation>
    </message>
</context>
<context>
    <name>CInstallationController</name>
    <message>
        <source>is a symbolic link to %1, which is no folder</source>
        <comment>%1 = where the link leads</comment>
        <translation>ist ein symbolischer Link auf %1, der kein Ordner ist</translation>
    </message>
    <message>
        <source>belongs to another user (user id %1)</source>
        <comment>%1 = the number of the user</comment>
        <translation>gehört einem anderen Benutzer (Benutzer-ID %1)</translation>
    </message>
    <message>
        <source>may be written by other users (mode %1)</source>
        <comment>%1 = the folder's mode in octal, as 0777</comment>
        <translation>darf von anderen Benutzern beschrieben werden (Modus %1)</translation>
    </message>
    <message>
        <source>%1 %2, and the cache holds programs that run with administrator rights: it must be this user's alone; %3.</source>
        <comment>%1 = the folder of the cache; %2 = whose it is, or who may write to it; %3 = remove it, and what becomes of it then</comment>
        <translation>%1 %2, und der Cache enthält Programme, die mit Administratorrechten laufen: Er darf nur diesem Benutzer gehören; %3.</translation>
    </message>
    <message>
        <source>%1 cannot be written by this user (%2), and Windows Installer makes %3 there for the files it sets aside while it works; give this user the right to write to %1.</source>
        <comment>%1 = the top folder of the drive; %2 = the system's error text; %3 = the folder Windows Installer makes</comment>
        <translation>%1 kann von diesem Benutzer nicht beschrieben werden (%2), und Windows Installer legt dort %3 für die Dateien an, die er während der Arbeit beiseitelegt; geben Sie diesem Benutzer das Recht zum Schreiben in %1.</translation>
    </message>
    <message>
        <source>The system cannot give its program files folder.</source>
        <translation>Das System kann seinen Programmordner nicht bereitstellen.</translation>
    </message>
    <message>
        <source>The system cannot give its common application data folder.</source>
        <translation>Das System kann seinen gemeinsamen Anwendungsdatenordner nicht bereitstellen.</translation>
    </message>
    <message>
        <source>%1 (reached as %2)</source>
        <comment>%1 = the folder named; %2 = where the system reaches it</comment>
        <translation>%1 (erreicht als %2)</translation>
    </message>
    <message>
        <source>%1 lies in the system root %2, outside its drive: the root's own folders hold only its own files. Name a folder outside the root, or in its drive.</source>
        <comment>%1 = the folder named for the unpack; %2 = the folder of the system root</comment>
        <translation>%1 liegt im Systemstammordner %2, außerhalb seines Laufwerks: Die eigenen Ordner des Stammordners enthalten nur seine eigenen Dateien. Nennen Sie einen Ordner außerhalb des Stammordners oder in seinem Laufwerk.</translation>
    </message>
    <message>
        <source>%1 cannot be made: %2.</source>
        <comment>%1 = a folder; %2 = the system's error text</comment>
        <translation>%1 kann nicht angelegt werden: %2.</translation>
    </message>
    <message>
        <source>%1 (%2 is a link that leads out of the drive); remove the link (%3).</source>
        <comment>%1 = Windows Installer's text, which names the folder; %2 = the link; %3 = what becomes of the folder then</comment>
        <translation>%1 (%2 ist ein Link, der aus dem Laufwerk hinausführt); entfernen Sie den Link (%3).</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <comment>%1 = a file; %2 = what stands in its way, a sentence</comment>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>%1 cannot be written.</source>
        <comment>%1 = a file</comment>
        <translation>%1 kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>%1 was not read: it holds more than %2 bytes, the most %3 may hold.</source>
        <comment>%1 = the file; %2 = a number; %3 = the kind of file, as "a configuration file"</comment>
        <translation>%1 wurde nicht gelesen: Die Datei enthält mehr als %2 Bytes, das Höchstmaß für %3.</translation>
    </message>
    <message>
        <source>a teaser text file</source>
        <translation>eine Teaser-Textdatei</translation>
    </message>
    <message>
        <source>a teaser picture</source>
        <translation>ein Teaser-Bild</translation>
    </message>
    <message>
        <source>%1 %2 is installed, not the version %3 this setup removes; nothing was removed.</source>
        <comment>%1 = the name of the installed product, %2 = its version, %3 = the version of this setup</comment>
        <translation>%1 %2 ist installiert, nicht die Version %3, die dieses Installationsprogramm entfernt; es wurde nichts entfernt.</translation>
    </message>
    <message>
        <source>The file at %1 is not the download that was checked; it was not installed, and neither was anything else.</source>
        <comment>%1 = the file</comment>
        <translation>Die Datei unter %1 ist nicht der geprüfte Download; sie wurde nicht installiert, und auch sonst nichts.</translation>
    </message>
    <message>
        <source>The downloaded file %1 cannot take its place at %2 (%3).</source>
        <comment>%1 = the downloaded file, %2 = the file it replaces, %3 = the system's error text</comment>
        <translation>Die heruntergeladene Datei %1 kann ihren Platz unter %2 nicht einnehmen (%3).</translation>
    </message>
    <message>
        <source>The cached configuration %1 cannot be rewritten to name the downloaded packages (%2); nothing was installed.</source>
        <comment>%1 = the configuration file, %2 = the system's error text</comment>
        <translation>Die zwischengespeicherte Konfiguration %1 kann nicht so umgeschrieben werden, dass sie die heruntergeladenen Pakete nennt (%2); es wurde nichts installiert.</translation>
    </message>
    <message>
        <source>The downloaded file %1 that a run ended early left set aside cannot be put back at %2 (%3).</source>
        <comment>%1 = the file set aside, %2 = its place, %3 = the system's error text</comment>
        <translation>Die heruntergeladene Datei %1, die ein vorzeitig beendeter Lauf beiseitegelegt hat, kann nicht nach %2 zurückgelegt werden (%3).</translation>
    </message>
    <message>
        <source>nothing of it was installed</source>
        <translation>nichts davon wurde installiert</translation>
    </message>
    <message>
        <source>nothing was repaired from it</source>
        <translation>nichts wurde damit repariert</translation>
    </message>
    <message>
        <source>The file at %1 changed since it was checked: its bytes are not the ones whose signature was checked; it was not installed, and neither was anything else.</source>
        <comment>%1 = the file</comment>
        <translation>Die Datei unter %1 wurde seit ihrer Prüfung verändert: Ihre Bytes sind nicht die, deren Signatur geprüft wurde; sie wurde nicht installiert, und auch sonst nichts.</translation>
    </message>
    <message>
        <source>The package %1 changed since it was downloaded: it does not bear the maker's signature; %2.</source>
        <comment>%1 = the package file; %2 = what became of it (nothing of it was installed)</comment>
        <translation>Das Paket %1 wurde seit dem Herunterladen verändert: Es trägt nicht die Signatur des Herstellers; %2.</translation>
    </message>
    <message>
        <source>The record %1 of the downloaded packages&apos; checked bytes cannot be written (%2); nothing was installed.</source>
        <comment>%1 = the record&apos;s file, %2 = the system&apos;s error text</comment>
        <translation>Der Nachweis %1 der geprüften Bytes der heruntergeladenen Pakete kann nicht geschrieben werden (%2); es wurde nichts installiert.</translation>
    </message>
    <message>
        <source>The package %1 is not a download whose bytes were checked: %2 records none of it; %3.</source>
        <comment>%1 = the package file; %2 = the cache&apos;s record of the checked downloads; %3 = what became of it (nothing was repaired from it)</comment>
        <translation>Das Paket %1 ist kein Download, dessen Bytes geprüft wurden: %2 verzeichnet nichts davon; %3.</translation>
    </message>
    <message>
        <source>The package %1 is not the download that was checked: its bytes are not the ones %2 records; %3.</source>
        <comment>%1 = the package file; %2 = the cache&apos;s record of the checked downloads; %3 = what became of it (nothing was repaired from it)</comment>
        <translation>Das Paket %1 ist nicht der geprüfte Download: Seine Bytes sind nicht die, die %2 verzeichnet; %3.</translation>
    </message>
    <message>
        <source>a record of downloads</source>
        <translation>ein Verzeichnis der Downloads</translation>
    </message>
    <message>
        <source>The package %1 is not the package this run unpacked, nor a download whose bytes were checked: %2 records none of it; %3.</source>
        <comment>%1 = the package file; %2 = the cache&apos;s record of the checked downloads; %3 = what became of it (nothing was repaired from it)</comment>
        <translation>Das Paket %1 ist weder das Paket, das dieser Lauf entpackt hat, noch ein Download, dessen Bytes geprüft wurden: %2 verzeichnet nichts davon; %3.</translation>
    </message>
    <message>
        <source>The package %1 cannot be read (%2); %3.</source>
        <comment>%1 = the package file; %2 = the system's error text; %3 = what became of it</comment>
        <translation>Das Paket %1 kann nicht gelesen werden (%2); %3.</translation>
    </message>
</context>
<context>
    <name>CUnpacker</name>
    <message>
        <source>a configuration file</source>
        <translation>eine Konfigurationsdatei</translation>
    </message>
    <message>
        <source>payload entry %1</source>
        <comment>%1 = the entry's name</comment>
        <translation>Payload-Eintrag %1</translation>
    </message>
    <message>
        <source>The program cannot tell its own file: it was moved, removed or replaced since it started. Start the setup program again.</source>
        <translation>Das Programm kann seine eigene Datei nicht bestimmen: Sie wurde seit dem Start verschoben, entfernt oder ersetzt. Starten Sie das Installationsprogramm erneut.</translation>
    </message>
    <message>
        <source>%1, the program's own file, cannot be opened: %2.</source>
        <comment>%1 = the program's file; %2 = the system's error text</comment>
        <translation>%1, die eigene Datei des Programms, kann nicht geöffnet werden: %2.</translation>
    </message>
    <message>
        <source>%1 is not the program that runs: it was replaced since the program started. Start the setup program again.</source>
        <comment>%1 = the program's file</comment>
        <translation>%1 ist nicht das laufende Programm: Die Datei wurde seit dem Start des Programms ersetzt. Starten Sie das Installationsprogramm erneut.</translation>
    </message>
</context>
<context>
    <name>CInstallationPackageHandler</name>
    <message>
        <source>cannot be opened (%1)</source>
        <comment>%1 = the system's error text</comment>
        <translation>kann nicht geöffnet werden (%1)</translation>
    </message>
    <message>
        <source>is not a Windows Installer package (error %1)</source>
        <comment>%1 = the error code</comment>
        <translation>ist kein Windows-Installer-Paket (Fehler %1)</translation>
    </message>
    <message>
        <source>is not a Windows Installer package of %1 (error %2)</source>
        <comment>%1 = the name of the product the configuration names, and its version; %2 = the error code</comment>
        <translation>ist kein Windows-Installer-Paket von %1 (Fehler %2)</translation>
    </message>
    <message>
        <source>is %1, not the product the configuration names</source>
        <comment>%1 = the name of the package&apos;s product and its version</comment>
        <translation>ist %1, nicht das in der Konfiguration genannte Produkt</translation>
    </message>
    <message>
        <source>is %1, not %2 as the configuration names</source>
        <comment>%1 = the name of the package&apos;s product and its version; %2 = the name of the product the configuration names, and its version</comment>
        <translation>ist %1, nicht %2, wie die Konfiguration es nennt</translation>
    </message>
    <message>
        <source>is not the download whose signature was checked: another file took its name</source>
        <translation>ist nicht der Download, dessen Signatur geprüft wurde: Eine andere Datei hat seinen Namen eingenommen</translation>
    </message>
    <message>
        <source>The package %1 %2; %3.</source>
        <comment>%1 = the package file; %2 = what is wrong with it; %3 = what became of it (nothing of it was installed)</comment>
        <translation>Das Paket %1 %2; %3.</translation>
    </message>
    <message>
        <source>nothing of it was installed</source>
        <translation>nichts davon wurde installiert</translation>
    </message>
    <message>
        <source>nothing was repaired from it</source>
        <translation>nichts wurde damit repariert</translation>
    </message>
    <message>
        <source>cannot be read (%1)</source>
        <comment>%1 = the system's error text</comment>
        <translation>kann nicht gelesen werden (%1)</translation>
    </message>
    <message>
        <source>holds more than %1 bytes, the most that is read of a package</source>
        <comment>%1 = the largest size of a package, in bytes</comment>
        <translation>enthält mehr als %1 Bytes, das Höchste, was von einem Paket gelesen wird</translation>
    </message>
    <message>
        <source>changed since it was checked: its bytes are not the ones that were checked</source>
        <translation>wurde seit seiner Prüfung verändert: Seine Bytes sind nicht die geprüften</translation>
    </message>
    <message>
        <source>The transform %1 %2; nothing of the package %3 was installed.</source>
        <comment>%1 = the transform file; %2 = what is wrong with it; %3 = the package file</comment>
        <translation>Die Transformation %1 %2; nichts vom Paket %3 wurde installiert.</translation>
    </message>
    <message>
        <source>The cabinet %1 of the package %2 %3; %4.</source>
        <comment>%1 = the cabinet file; %2 = the package file; %3 = what is wrong with the cabinet; %4 = what became of the package (nothing of it was installed)</comment>
        <translation>Das Cabinet %1 des Pakets %2 %3; %4.</translation>
    </message>
    <message>
        <source>was not checked: this run did not unpack it beside the package</source>
        <translation>wurde nicht geprüft: Dieser Lauf hat es nicht neben dem Paket entpackt</translation>
    </message>
</context>
<context>
    <name>CWebUpdateCore</name>
    <message>
        <source>a teaser list</source>
        <translation>eine Teaser-Liste</translation>
    </message>
</context>
<context>
    <name>CResourceHandler</name>
    <message>
        <source>a teaser picture</source>
        <translation>ein Teaser-Bild</translation>
    </message>
</context>
<context>
    <name>Button tooltip</name>
    <message>
        <source>Remove</source>
        <comment>Tooltip for a button that removes the selected list item.</comment>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Clear</source>
        <comment>Tooltip of the filter clear button.</comment>
        <translation>Leeren</translation>
    </message>
</context>
</TS>
