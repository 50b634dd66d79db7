<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>Button text</name>
    <message>
        <source>Help</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Help</translation>
    </message>
    <message>
        <source>Reset</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Restore default settings</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Restore default settings</translation>
    </message>
    <message>
        <source>OK</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>OK</translation>
    </message>
    <message>
        <source>Yes</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Yes to all</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Yes to all</translation>
    </message>
    <message>
        <source>Open</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Open</translation>
    </message>
    <message>
        <source>Save</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Save</translation>
    </message>
    <message>
        <source>Save all</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Save all</translation>
    </message>
    <message>
        <source>No</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>No</translation>
    </message>
    <message>
        <source>No to all</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>No to all</translation>
    </message>
    <message>
        <source>Cancel</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Close</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Close</translation>
    </message>
    <message>
        <source>Discard</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Discard</translation>
    </message>
    <message>
        <source>Apply</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Abort</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Abort</translation>
    </message>
    <message>
        <source>Retry</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Retry</translation>
    </message>
    <message>
        <source>Ignore</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Ignore</translation>
    </message>
    <message>
        <source>Back</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Back</translation>
    </message>
    <message>
        <source>Next</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Next</translation>
    </message>
    <message>
        <source>Exit</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>Exit</translation>
    </message>
</context>
<context>
    <name>CInstallerMainWindow</name>
    <message>
        <source>Initialising failed</source>
        <translation>Initialising failed</translation>
    </message>
    <message>
        <source>Unable to proceed with the Installer execution.</source>
        <translation>Unable to proceed with the Installer execution.</translation>
    </message>
    <message>
        <source>You do not have sufficient privileges to complete this installation for all users of the computer. Log on as an administrator and then retry this installation.</source>
        <translation>You do not have sufficient privileges to complete this installation for all users of the computer. Log on as an administrator and then retry this installation.</translation>
    </message>
    <message>
        <source>The existing version of [2] on the PC cannot be updated using this update package. Installation cannot continue.</source>
        <comment>[2] = Name of the product</comment>
        <translation>The existing version of [2] on the PC cannot be updated using this update package. Installation cannot continue.</translation>
    </message>
    <message>
        <source>Given path is not valid. Please choose another path.</source>
        <translation>Given path is not valid. Please choose another path.</translation>
    </message>
    <message>
        <source>The selected language is different from the language used when [2] was originally installed. Select the same language that was used in the first installation or start the installation from Control Panel =&gt; Add/Remove Programs.</source>
        <comment>[2] = Name of the product</comment>
        <translation>The selected language is different from the language used when [2] was originally installed. Select the same language that was used in the first installation or start the installation from Control Panel =&gt; Add/Remove Programs.</translation>
    </message>
    <message>
        <source>The language in this update installation is different from the language used in the original installation. Installation cannot continue.</source>
        <translation>The language in this update installation is different from the language used in the original installation. Installation cannot continue.</translation>
    </message>
    <message>
        <source>[2] installation requires that [3] [4] or later is installed before you can continue.</source>
        <comment>[2] = Name of the product</comment>
        <translation>[2] installation requires that [3] [4] or later is installed before you can continue.</translation>
    </message>
    <message>
        <source>[2] requires Internet Explorer version 6.0. Update your Internet Explorer version and then restart the [2] installation.</source>
        <comment>[2] = Name of the product</comment>
        <translation>[2] requires Internet Explorer version 6.0. Update your Internet Explorer version and then restart the [2] installation.</translation>
    </message>
    <message>
        <source>This operating system is not supported. Installation will not continue. Please refer to the user's guide for supported operating systems.</source>
        <translation>This operating system is not supported. Installation will not continue. Please refer to the user's guide for supported operating systems.</translation>
    </message>
    <message>
        <source>This version of [2] is already installed on this PC. Installation cancelled.</source>
        <comment>[2] = Name of the product</comment>
        <translation>This version of [2] is already installed on this PC. Installation cancelled.</translation>
    </message>
    <message>
        <source>Installation found [2] on this computer. Because [3] and [2] cannot function flawlessly in the same computer, installation was cancelled. To use [3] in this computer, first uninstall [2].</source>
        <comment>[2] = Name of the product blocking the installation, [3] = Name of the product being installed</comment>
        <translation>Installation found [2] on this computer. Because [3] and [2] cannot function flawlessly in the same computer, installation was cancelled. To use [3] in this computer, first uninstall [2].</translation>
    </message>
    <message>
        <source>The version of [2] already installed on this computer is newer than the one you are trying to install. Installation will not continue.</source>
        <comment>[2] = Name of the product</comment>
        <translation>The version of [2] already installed on this computer is newer than the one you are trying to install. Installation will not continue.</translation>
    </message>
    <message>
        <source>Another version of [2] has been detected. Please remove it before continuing.</source>
        <comment>[2] = Name of the product</comment>
        <translation>Another version of [2] has been detected. Please remove it before continuing.</translation>
    </message>
    <message>
        <source>Installation was unable to uninstall the previous version of [2].</source>
        <comment>[2] = Name of the product</comment>
        <translation>Installation was unable to uninstall the previous version of [2].</translation>
    </message>
    <message>
        <source>Hardware installation wizard is open. You must close (cancel) the wizard before continuing. Click OK after closing the wizard, or click Cancel to cancel this installation.</source>
        <translation>Hardware installation wizard is open. You must close (cancel) the wizard before continuing. Click OK after closing the wizard, or click Cancel to cancel this installation.</translation>
    </message>
    <message>
        <source>The USB cable requires at least Service Pack 3 for Windows 2000 or Service Pack 1 for Windows XP. You must update the Windows Service Pack or the USB cable connection will not work. Newest Microsoft Service Pack can be downloaded from Microsoft web page.</source>
        <translation>The USB cable requires at least Service Pack 3 for Windows 2000 or Service Pack 1 for Windows XP. You must update the Windows Service Pack or the USB cable connection will not work. Newest Microsoft Service Pack can be downloaded from Microsoft web page.</translation>
    </message>
    <message>
        <source>The installation has detected a [2] phone connected to your PC via cable. Please disconnect the cable from your PC before continuing.</source>
        <comment>[2] = Name of the product</comment>
        <translation>The installation has detected a [2] phone connected to your PC via cable. Please disconnect the cable from your PC before continuing.</translation>
    </message>
    <message>
        <source>This version of [2] cannot be used with the currently installed version of [3]. Update or uninstall [3] before trying to install [2] again.</source>
        <comment>[2] = Name of the product being installed, [3] = Name of the product blocking the installation</comment>
        <translation>This version of [2] cannot be used with the currently installed version of [3]. Update or uninstall [3] before trying to install [2] again.</translation>
    </message>
    <message>
        <source>[2] requires [3] in order to function properly. Are you sure you want to continue uninstalling [3]?</source>
        <comment>[2] = Name of the product, [3] = Name of the product required to be installed</comment>
        <translation>[2] requires [3] in order to function properly. Are you sure you want to continue uninstalling [3]?</translation>
    </message>
    <message>
        <source>Critical error</source>
        <translation>Critical error</translation>
    </message>
    <message>
        <source>Crital error (code: %1). Cannot proceed.</source>
        <comment>%1 = Error code in numeric format</comment>
        <translation>Crital error (code: %1). Cannot proceed.</translation>
    </message>
    <message>
        <source>%1 already installed.</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 already installed.</translation>
    </message>
    <message>
        <source>The version of %1 already installed on this computer is newer than the one you are trying to install. Installation will not continue.</source>
        <comment>%1 = Name of the product</comment>
        <translation>The version of %1 already installed on this computer is newer than the one you are trying to install. Installation will not continue.</translation>
    </message>
    <message>
        <source>Initialisation failed</source>
        <translation>Initialisation failed</translation>
    </message>
    <message>
        <source>Installer can not proceed.</source>
        <translation>Installer can not proceed.</translation>
    </message>
    <message>
        <source>You do not have sufficient privileges to complete this installation. Log on as an administrator and retry installation.</source>
        <translation>You do not have sufficient privileges to complete this installation. Log on as an administrator and retry installation.</translation>
    </message>
    <message>
        <source>This operating system is not supported. Installation will not continue.</source>
        <translation>This operating system is not supported. Installation will not continue.</translation>
    </message>
    <message>
        <source>This installation requires at least Service Pack %1 for your operating system. You must update the Windows Service Pack before installation can continue.</source>
        <comment>%1 = Minimum required operating system service pack for the installation in numeric format.</comment>
        <translation>This installation requires at least Service Pack %1 for your operating system. You must update the Windows Service Pack before installation can continue.</translation>
    </message>
    <message>
        <source>Installation found %1 on this computer. Installation was cancelled because %1 and %2 cannot function flawlessly on the same computer. To use %2 on this computer, uninstall the other software.</source>
        <comment>%1 = Name of the product that is installed and causes that this installation can not continue, %2 = Name of the product being installed</comment>
        <translation>Installation found %1 on this computer. Installation was cancelled because %1 and %2 cannot function flawlessly on the same computer. To use %2 on this computer, uninstall the other software.</translation>
    </message>
    <message>
        <source>Installation cannot continue because a required product was not found on your computer. Check the application requirements and install the missing product.</source>
        <translation>Installation cannot continue because a required product was not found on your computer. Check the application requirements and install the missing product.</translation>
    </message>
    <message>
        <source>Installation found %1 on this computer. Installation was cancelled because %1 and %2 cannot function flawlessly in the same computer. To use %2 on this computer, please update the other software to the latest version.</source>
        <comment>%1 = Name of the product that is installed with unallowed version and causes that this installation can not continue, %2 = Name of the product being installed</comment>
        <translation>Installation found %1 on this computer. Installation was cancelled because %1 and %2 cannot function flawlessly in the same computer. To use %2 on this computer, please update the other software to the latest version.</translation>
    </message>
    <message>
        <source>Windows Media Feature Pack needed</source>
        <comment>Error messabox title</comment>
        <translation>Windows Media Feature Pack needed</translation>
    </message>
    <message>
        <source>Unknown error (code: %1).</source>
        <comment>%1 = Errocode in numeric format.</comment>
        <translation>Unknown error (code: %1).</translation>
    </message>
    <message>
        <source>Cancel installation?</source>
        <translation>Cancel installation?</translation>
    </message>
    <message>
        <source>Close the application?</source>
        <translation>Close the application?</translation>
    </message>
    <message>
        <source>Are you sure you want to close the application?</source>
        <translation>Are you sure you want to close the application?</translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation>Download failed</translation>
    </message>
    <message>
        <source>The latest version of %1 could not be downloaded. The current version will be installed.</source>
        <comment>%1 = Name of the product</comment>
        <translation>The latest version of %1 could not be downloaded. The current version will be installed.</translation>
    </message>
    <message>
        <source>Update failed</source>
        <translation>Update failed</translation>
    </message>
    <message>
        <source>The downloaded version of %1 could not be started.</source>
        <comment>%1 = Name of the product</comment>
        <translation>The downloaded version of %1 could not be started.</translation>
    </message>
    <message>
        <source>Are you sure you want to cancel the %1 installation?</source>
        <comment>%1 = Name of the product</comment>
        <translation>Are you sure you want to cancel the %1 installation?</translation>
    </message>
    <message>
        <source>Cancel repair?</source>
        <translation>Cancel repair?</translation>
    </message>
    <message>
        <source>Cancel uninstallation?</source>
        <translation>Cancel uninstallation?</translation>
    </message>
    <message>
        <source>Are you sure you want to cancel the %1 repair?</source>
        <comment>%1 = Name of the product</comment>
        <translation>Are you sure you want to cancel the %1 repair?</translation>
    </message>
    <message>
        <source>Are you sure you want to cancel the uninstallation of %1?</source>
        <comment>%1 = Name of the product</comment>
        <translation>Are you sure you want to cancel the uninstallation of %1?</translation>
    </message>
    <message>
        <source>Get started</source>
        <translation>Get started</translation>
    </message>
    <message>
        <source>Repair/Uninstall</source>
        <translation>Repair/Uninstall</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Finish</translation>
    </message>
    <message>
        <source>Start uninstallation</source>
        <translation>Start uninstallation</translation>
    </message>
    <message>
        <source>Uninstall %1</source>
        <translatorcomment>The middle step of a removal started with /X, in the step bar, whose steps have no room for the product's name: the page's title above them names it.</translatorcomment>
        <translation>Uninstall</translation>
    </message>
    <message>
        <source>Complete uninstallation</source>
        <translation>Complete uninstallation</translation>
    </message>
    <message>
        <source>Accept agreement</source>
        <translation>Accept agreement</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>Install</translation>
    </message>
    <message>
        <source>Repair</source>
        <translation>Repair</translation>
    </message>
    <message>
        <source>Uninstall</source>
        <translation>Uninstall</translation>
    </message>
    <message>
        <source>Repair %1</source>
        <comment>%1 = Name of the product</comment>
        <translation>Repair %1</translation>
    </message>
    <message>
        <source>Uninstall %1</source>
        <comment>%1 = Name of the product</comment>
        <translation>Uninstall %1</translation>
    </message>
    <message>
        <source>Corvane Marl Suite</source>
        <translation>Corvane Marl Suite</translation>
    </message>
    <message>
        <source>Maintenance</source>
        <translation>Maintenance</translation>
    </message>
    <message>
        <source>Update Corvane Marl Suite</source>
        <translation>Update Corvane Marl Suite</translation>
    </message>
    <message>
        <source>Install %1</source>
        <comment>%1 = Name of the product</comment>
        <translation>Install %1</translation>
    </message>
    <message>
        <source>Complete uninstallation</source>
        <comment>Complete as a verb</comment>
        <translation>Complete uninstallation</translation>
    </message>
    <message>
        <source>Repair Corvane Marl Suite</source>
        <translation>Repair Corvane Marl Suite</translation>
    </message>
    <message>
        <source>a catalogue</source>
        <translation>a catalogue</translation>
    </message>
    <message>
        <source>%1 requires that the Media Feature Pack for N and KN editions of Windows 7 is installed on your computer. You can download the pack from &lt;a href=&quot;%2&quot;&gt;Microsoft&lt;/a&gt;. After installing the pack, you can try to install %1 again.</source>
        <comment>%1 = Corvane Marl Suite product name; %2 URL to the appropriate web page</comment>
        <translation>%1 requires that the Media Feature Pack for N and KN editions of Windows 7 is installed on your computer. You can download the pack from &lt;a href=&quot;%2&quot;&gt;Microsoft&lt;/a&gt;. After installing the pack, you can try to install %1 again.</translation>
    </message>
</context>
<context>
    <name>CInstallerUtils</name>
    <message>
        <source>Arabic</source>
        <translation>Arabic</translation>
    </message>
    <message>
        <source>Chinese (Taiwan)</source>
        <translation>Chinese (Taiwan)</translation>
    </message>
    <message>
        <source>Czech</source>
        <translation>Czech</translation>
    </message>
    <message>
        <source>Danish</source>
        <translation>Danish</translation>
    </message>
    <message>
        <source>German</source>
        <translation>German</translation>
    </message>
    <message>
        <source>Greek</source>
        <translation>Greek</translation>
    </message>
    <message>
        <source>English (US)</source>
        <translation>English (US)</translation>
    </message>
    <message>
        <source>Spanish (Spain)</source>
        <translation>Spanish (Spain)</translation>
    </message>
    <message>
        <source>Finnish</source>
        <translation>Finnish</translation>
    </message>
    <message>
        <source>French</source>
        <translation>French</translation>
    </message>
    <message>
        <source>Hebrew</source>
        <translation>Hebrew</translation>
    </message>
    <message>
        <source>Hungarian</source>
        <translation>Hungarian</translation>
    </message>
    <message>
        <source>Italian</source>
        <translation>Italian</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>Japanese</translation>
    </message>
    <message>
        <source>Korean</source>
        <translation>Korean</translation>
    </message>
    <message>
        <source>Dutch</source>
        <translation>Dutch</translation>
    </message>
    <message>
        <source>Norwegian</source>
        <translation>Norwegian</translation>
    </message>
    <message>
        <source>Polish</source>
        <translation>Polish</translation>
    </message>
    <message>
        <source>Portuguese (Brazil)</source>
        <translation>Portuguese (Brazil)</translation>
    </message>
    <message>
        <source>Romanian</source>
        <translation>Romanian</translation>
    </message>
    <message>
        <source>Russian</source>
        <translation>Russian</translation>
    </message>
    <message>
        <source>Croatian</source>
        <translation>Croatian</translation>
    </message>
    <message>
        <source>Slovak</source>
        <translation>Slovak</translation>
    </message>
    <message>
        <source>Filipino</source>
        <translation>Filipino</translation>
    </message>
    <message>
        <source>Swedish</source>
        <translation>Swedish</translation>
    </message>
    <message>
        <source>Thai</source>
        <translation>Thai</translation>
    </message>
    <message>
        <source>Turkish</source>
        <translation>Turkish</translation>
    </message>
    <message>
        <source>Indonesian</source>
        <translation>Indonesian</translation>
    </message>
    <message>
        <source>Ukrainian</source>
        <translation>Ukrainian</translation>
    </message>
    <message>
        <source>Slovenian</source>
        <translation>Slovenian</translation>
    </message>
    <message>
        <source>Estonian</source>
        <translation>Estonian</translation>
    </message>
    <message>
        <source>Latvian</source>
        <translation>Latvian</translation>
    </message>
    <message>
        <source>Lithuanian</source>
        <translation>Lithuanian</translation>
    </message>
    <message>
        <source>Vietnamese</source>
        <translation>Vietnamese</translation>
    </message>
    <message>
        <source>Hindi</source>
        <translation>Hindi</translation>
    </message>
    <message>
        <source>Malay</source>
        <translation>Malay</translation>
    </message>
    <message>
        <source>Chinese (P.R.C)</source>
        <translation>Chinese (P.R.C)</translation>
    </message>
    <message>
        <source>English (UK)</source>
        <translation>English (UK)</translation>
    </message>
    <message>
        <source>Spanish (American)</source>
        <translation>Spanish (American)</translation>
    </message>
    <message>
        <source>Portuguese (Portugal)</source>
        <translation>Portuguese (Portugal)</translation>
    </message>
    <message>
        <source>Chinese (Hong Kong)</source>
        <translation>Chinese (Hong Kong)</translation>
    </message>
    <message>
        <source>French (Canada)</source>
        <translation>French (Canada)</translation>
    </message>
</context>
<context>
    <name>CInstallerWizard</name>
    <message>
        <source>Finish</source>
        <translation>Finish</translation>
    </message>
    <message>
        <source>I accept</source>
        <translation>I accept</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continue</translation>
    </message>
</context>
<context>
    <name>Dialog caption</name>
    <message>
        <source>Close</source>
        <comment>Tooltip/menu item for the close button in the caption</comment>
        <translation>Close</translation>
    </message>
    <message>
        <source>Minimise</source>
        <comment>Tooltip/menu item for the minimize button in the caption</comment>
        <translation>Minimise</translation>
    </message>
    <message>
        <source>Maximise</source>
        <comment>Tooltip/menu item for the maximize button in the caption</comment>
        <translation>Maximise</translation>
    </message>
    <message>
        <source>Restore</source>
        <comment>Tooltip/menu item for the restore button in the caption</comment>
        <translation>Restore</translation>
    </message>
    <message>
        <source>Move</source>
        <comment>Menu item for the moving the window in the system menu</comment>
        <translation>Move</translation>
    </message>
    <message>
        <source>Resize</source>
        <comment>Menu item for the resizing the window in the system menu</comment>
        <translation>Resize</translation>
    </message>
</context>
<context>
    <name>Message box icon</name>
    <message>
        <source>Question</source>
        <comment>What a screen reader says of the picture beside a message.</comment>
        <translation>Question</translation>
    </message>
    <message>
        <source>Warning</source>
        <comment>What a screen reader says of the picture beside a message.</comment>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Error</source>
        <comment>What a screen reader says of the picture beside a message.</comment>
        <translation>Error</translation>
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
        <translation>Start by selecting the installation language</translation>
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
        <translation>Checking the internet for the latest version of %1</translation>
    </message>
    <message>
        <source>There is an updated version of %1 available. What would you like to do?</source>
        <comment>%1 = Name of the product</comment>
        <translation>There is an updated version of %1 available. What would you like to do?</translation>
    </message>
    <message>
        <source>Download and install the latest version (highly recommended)</source>
        <translation>Download and install the latest version (highly recommended)</translation>
    </message>
    <message>
        <source>Install the current version</source>
        <translation>Install the current version</translation>
    </message>
    <message>
        <source>You are installing the latest version of %1.</source>
        <comment>%1 = Name of the product</comment>
        <translation>You are installing the latest version of %1.</translation>
    </message>
    <message>
        <source>Download</source>
        <comment>button text when user has selected to download new version</comment>
        <translation>Download</translation>
    </message>
    <message>
        <source>The internet could not be checked for a newer version of %1. The version of this installer will be installed.</source>
        <comment>%1 = Name of the product</comment>
        <translation>The internet could not be checked for a newer version of %1. The version of this installer will be installed.</translation>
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
        <translation>Downloading %1</translation>
    </message>
    <message>
        <source>Download complete. Corvane Installer must be restarted in order to continue with the installation. Click Restart to restart the installer and to proceed to the license agreement.</source>
        <translation>Download complete. Corvane Installer must be restarted in order to continue with the installation. Click Restart to restart the installer and to proceed to the license agreement.</translation>
    </message>
    <message>
        <source>About %1 hours %2 minutes left</source>
        <comment>%1 = remaining hours, %2 = remaining minutes</comment>
        <translation>About %1 hours %2 minutes left</translation>
    </message>
    <message>
        <source>About %1 minutes %2 seconds left</source>
        <comment>%1 = remaining minutes, %2 = remaining seconds</comment>
        <translation>About %1 minutes %2 seconds left</translation>
    </message>
    <message>
        <source>About %1 seconds left</source>
        <comment>%1 = remaining seconds</comment>
        <translation>About %1 seconds left</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Restart</translation>
    </message>
</context>
<context>
    <name>CLicensePage</name>
    <message>
        <source>Read the following licence agreement carefully. You need to accept the terms of the agreement to be able to install %1.</source>
        <comment>%1 = Name of the product</comment>
        <translation>Read the following licence agreement carefully. You need to accept the terms of the agreement to be able to install %1.</translation>
    </message>
    <message>
        <source>Save as text file</source>
        <translation>Save as text file</translation>
    </message>
    <message>
        <source>%1 Licence Agreement.txt</source>
        <comment>%1 = Name of the product; file name for license agreement</comment>
        <translation>%1 Licence Agreement.txt</translation>
    </message>
    <message>
        <source>(*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>The licence agreement was not saved</source>
        <translation>The licence agreement was not saved</translation>
    </message>
    <message>
        <source>The licence agreement could not be saved as %1.

%2</source>
        <comment>%1 = the chosen file, %2 = the system&apos;s reason</comment>
        <translation>The licence agreement could not be saved as %1.

%2</translation>
    </message>
    <message>
        <source>a licence picture</source>
        <translation>a licence picture</translation>
    </message>
    <message>
        <source>a licence text</source>
        <translation>a licence text</translation>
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
        <translation>Repair your %1 installation</translation>
    </message>
    <message>
        <source>Uninstall %1 from your computer</source>
        <comment>%1 = Name of the product</comment>
        <translation>Uninstall %1 from your computer</translation>
    </message>
    <message>
        <source>Repair your %1 installation or remove the application completely.</source>
        <comment>%1 = Name of the product</comment>
        <translation>Repair your %1 installation or remove the application completely.</translation>
    </message>
    <message>
        <source>Repair</source>
        <translation>Repair</translation>
    </message>
    <message>
        <source>Uninstall</source>
        <translation>Uninstall</translation>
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
        <translation>Cancelling...</translation>
    </message>
    <message>
        <source>Installing %1</source>
        <comment>%1 = Name of the product</comment>
        <translation>Installing %1</translation>
    </message>
    <message>
        <source>Repairing %1</source>
        <comment>%1 = Name of the product</comment>
        <translation>Repairing %1</translation>
    </message>
    <message>
        <source>Uninstalling %1</source>
        <comment>%1 = Name of the product</comment>
        <translation>Uninstalling %1</translation>
    </message>
    <message>
        <source>This may take several minutes. Please wait.</source>
        <translation>This may take several minutes. Please wait.</translation>
    </message>
</context>
<context>
    <name>CCompletePage</name>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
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
        <translation>Before you can use the application, you must restart your computer.</translation>
    </message>
    <message>
        <source>%1 not installed</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 not installed</translation>
    </message>
    <message>
        <source>%1 was not installed on your computer.</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 was not installed on your computer.</translation>
    </message>
    <message>
        <source>%1 installed</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 installed</translation>
    </message>
    <message>
        <source>%1 has been successfully installed on your computer.</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 has been successfully installed on your computer.</translation>
    </message>
    <message>
        <source>I want to restart my computer now (highly recommended)</source>
        <translation>I want to restart my computer now (highly recommended)</translation>
    </message>
    <message>
        <source>I will restart my computer later</source>
        <translation>I will restart my computer later</translation>
    </message>
    <message>
        <source>Click Finish to start a wizard, which will guide you to make the most of your new application in a few easy steps.</source>
        <translation>Click Finish to start a wizard, which will guide you to make the most of your new application in a few easy steps.</translation>
    </message>
    <message>
        <source>%1 repaired</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 repaired</translation>
    </message>
    <message>
        <source>%1 has been successfully repaired.</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 has been successfully repaired.</translation>
    </message>
    <message>
        <source>%1 has been successfully repaired. Click Finish to finish the repair.</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 has been successfully repaired. Click Finish to finish the repair.</translation>
    </message>
    <message>
        <source>%1 not repaired</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 not repaired</translation>
    </message>
    <message>
        <source>%1 repair was cancelled. Click Back to go to the maintenance menu and complete the repair.</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 repair was cancelled. Click Back to go to the maintenance menu and complete the repair.</translation>
    </message>
    <message>
        <source>%1 repair failed. Click Back to go to the maintenance menu and complete the repair.</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 repair failed. Click Back to go to the maintenance menu and complete the repair.</translation>
    </message>
    <message>
        <source>Click Cancel to exit without completing the repair.</source>
        <translation>Click Cancel to exit without completing the repair.</translation>
    </message>
    <message>
        <source>%1 uninstalled</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 uninstalled</translation>
    </message>
    <message>
        <source>%1 has been successfully uninstalled. Click Finish to finish the uninstallation.</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 has been successfully uninstalled. Click Finish to finish the uninstallation.</translation>
    </message>
    <message>
        <source>%1 not uninstalled</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 not uninstalled</translation>
    </message>
    <message>
        <source>%1 uninstallation was cancelled. Click Back to go to the maintenance menu and complete the uninstallation.</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 uninstallation was cancelled. Click Back to go to the maintenance menu and complete the uninstallation.</translation>
    </message>
    <message>
        <source>%1 uninstallation failed. Click Back to go to the maintenance menu to retry the uninstallation.</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 uninstallation failed. Click Back to go to the maintenance menu to retry the uninstallation.</translation>
    </message>
    <message>
        <source>Click Cancel to exit without completing the uninstallation.</source>
        <translation>Click Cancel to exit without completing the uninstallation.</translation>
    </message>
    <message>
        <source>These parts are not installed: %1.</source>
        <comment>%1 = names of the parts, in a list</comment>
        <translation>These parts are not installed: %1.</translation>
    </message>
    <message>
        <source>To complete %1, start the setup again and choose Repair; to remove it, choose Uninstall or start the setup with %2.</source>
        <comment>%1 = Name of the product, %2 = the switches of a removal without the window</comment>
        <translation>To complete %1, start the setup again and choose Repair; to remove it, choose Uninstall or start the setup with %2.</translation>
    </message>
    <message>
        <source>Start the setup again: Repair completes %1, Uninstall removes it.</source>
        <comment>%1 = Name of the product</comment>
        <translation>Start the setup again: Repair completes %1, Uninstall removes it.</translation>
    </message>
    <message>
        <source>%1 repair was cancelled.</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 repair was cancelled.</translation>
    </message>
    <message>
        <source>%1 repair failed.</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 repair failed.</translation>
    </message>
    <message>
        <source>These parts were repaired: %1.</source>
        <comment>%1 = names of the repaired parts, in a list</comment>
        <translation>These parts were repaired: %1.</translation>
    </message>
    <message>
        <source>%1 could not be repaired.</source>
        <comment>%1 = Name of the part that failed</comment>
        <translation>%1 could not be repaired.</translation>
    </message>
    <message>
        <source>%1 not completely repaired</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 not completely repaired</translation>
    </message>
    <message>
        <source>Click Back to go to the maintenance menu and complete the repair.</source>
        <translation>Click Back to go to the maintenance menu and complete the repair.</translation>
    </message>
    <message>
        <source>Click Back to go to the maintenance menu and complete the uninstallation.</source>
        <translation>Click Back to go to the maintenance menu and complete the uninstallation.</translation>
    </message>
    <message>
        <source>%1 not completely installed</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 not completely installed</translation>
    </message>
    <message>
        <source>%1 could not be installed.</source>
        <comment>%1 = Name of the part that failed</comment>
        <translation>%1 could not be installed.</translation>
    </message>
    <message>
        <source>%1 not completely uninstalled</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 not completely uninstalled</translation>
    </message>
    <message>
        <source>Click Back to go to the maintenance menu to retry the uninstallation.</source>
        <translation>Click Back to go to the maintenance menu to retry the uninstallation.</translation>
    </message>
    <message>
        <source>The installation language could not be stored.</source>
        <translation>The installation language could not be stored.</translation>
    </message>
    <message>
        <source>, </source>
        <comment>separator between the names of a list</comment>
        <translation>, </translation>
    </message>
    <message>
        <source>These add-ons stay installed too, as removing the suite keeps them: %1.</source>
        <comment>%1 = names of the add-ons, in a list</comment>
        <translation>These add-ons stay installed too, as removing the suite keeps them: %1.</translation>
    </message>
    <message>
        <source>To store it, uninstall %1 and install it again.</source>
        <comment>%1 = Name of the product</comment>
        <translation>To store it, uninstall %1 and install it again.</translation>
    </message>
    <message>
        <source>%1 installation was cancelled.</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 installation was cancelled.</translation>
    </message>
    <message>
        <source>%1 uninstallation was cancelled.</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 uninstallation was cancelled.</translation>
    </message>
    <message>
        <source>%1 was not completely installed.</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 was not completely installed.</translation>
    </message>
    <message>
        <source>%1 was not completely uninstalled.</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 was not completely uninstalled.</translation>
    </message>
    <message>
        <source>%1 was not uninstalled.</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 was not uninstalled.</translation>
    </message>
    <message>
        <source>These parts stay installed on your computer: %1.</source>
        <comment>%1 = names of the installed parts, in a list</comment>
        <translation>These parts stay installed on your computer: %1.</translation>
    </message>
    <message>
        <source>These parts were removed: %1.</source>
        <comment>%1 = names of the removed parts, in a list</comment>
        <translation>These parts were removed: %1.</translation>
    </message>
    <message>
        <source>Nothing was installed.</source>
        <translation>Nothing was installed.</translation>
    </message>
    <message>
        <source>Nothing was removed.</source>
        <translation>Nothing was removed.</translation>
    </message>
    <message>
        <source>Nothing was repaired.</source>
        <translation>Nothing was repaired.</translation>
    </message>
    <message>
        <source>To remove %1, start the setup again and choose Uninstall, or start it with %2.</source>
        <comment>%1 = Name of the product, %2 = the switches of a removal without the window</comment>
        <translation>To remove %1, start the setup again and choose Uninstall, or start it with %2.</translation>
    </message>
    <message>
        <source>Installation operation failed.</source>
        <translation>Installation operation failed.</translation>
    </message>
</context>
<context>
    <name>CRootRefusals</name>
    <message>
        <source>The system root %1 cannot be made: %2</source>
        <comment>%1 = the folder of the system root; %2 = what keeps it from being made, a sentence of its own</comment>
        <translation>The system root %1 cannot be made: %2</translation>
    </message>
    <message>
        <source>The system cannot give its program files folder: %1</source>
        <comment>%1 = what stands in its way, a sentence</comment>
        <translation>The system cannot give its program files folder: %1</translation>
    </message>
    <message>
        <source>The system cannot give its common application data folder: %1</source>
        <comment>%1 = what stands in its way, a sentence</comment>
        <translation>The system cannot give its common application data folder: %1</translation>
    </message>
    <message>
        <source>The system cannot give its temporary folder: %1</source>
        <comment>%1 = what stands in its way, a sentence</comment>
        <translation>The system cannot give its temporary folder: %1</translation>
    </message>
    <message>
        <source>%1 %2; %3.</source>
        <comment>The form of every refusal: %1 = a file or folder; %2 = what is wrong with it; %3 = what to do about it</comment>
        <translation>%1 %2; %3.</translation>
    </message>
    <message>
        <source>a plain file</source>
        <translation>a plain file</translation>
    </message>
    <message>
        <source>a folder</source>
        <translation>a folder</translation>
    </message>
    <message>
        <source>a fifo</source>
        <translation>a fifo</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>a socket</translation>
    </message>
    <message>
        <source>a device</source>
        <translation>a device</translation>
    </message>
    <message>
        <source>a symbolic link</source>
        <translation>a symbolic link</translation>
    </message>
    <message>
        <source>of an unknown kind</source>
        <translation>of an unknown kind</translation>
    </message>
    <message>
        <source>the next run makes the folder</source>
        <translation>the next run makes the folder</translation>
    </message>
    <message>
        <source>this user cannot make the folder in %1: %2; make it there, or give this user the right to write to %1</source>
        <comment>%1 = the folder that holds it; %2 = the system's error text</comment>
        <translation>this user cannot make the folder in %1: %2; make it there, or give this user the right to write to %1</translation>
    </message>
    <message>
        <source>cannot be read by this user</source>
        <translation>cannot be read by this user</translation>
    </message>
    <message>
        <source>cannot be written by this user</source>
        <translation>cannot be written by this user</translation>
    </message>
    <message>
        <source>cannot be searched by this user</source>
        <translation>cannot be searched by this user</translation>
    </message>
    <message>
        <source>cannot be read or written by this user</source>
        <translation>cannot be read or written by this user</translation>
    </message>
    <message>
        <source>cannot be read or searched by this user</source>
        <translation>cannot be read or searched by this user</translation>
    </message>
    <message>
        <source>cannot be written or searched by this user</source>
        <translation>cannot be written or searched by this user</translation>
    </message>
    <message>
        <source>cannot be read, written or searched by this user</source>
        <translation>cannot be read, written or searched by this user</translation>
    </message>
    <message>
        <source>give this user the right to read it</source>
        <translation>give this user the right to read it</translation>
    </message>
    <message>
        <source>give this user the right to write it</source>
        <translation>give this user the right to write it</translation>
    </message>
    <message>
        <source>give this user the right to search it</source>
        <translation>give this user the right to search it</translation>
    </message>
    <message>
        <source>give this user the right to read and write it</source>
        <translation>give this user the right to read and write it</translation>
    </message>
    <message>
        <source>give this user the right to read and search it</source>
        <translation>give this user the right to read and search it</translation>
    </message>
    <message>
        <source>give this user the right to write and search it</source>
        <translation>give this user the right to write and search it</translation>
    </message>
    <message>
        <source>give this user the right to read, write and search it</source>
        <translation>give this user the right to read, write and search it</translation>
    </message>
    <message>
        <source>%1 (mode %2)</source>
        <comment>%1 = what this user cannot do; %2 = the entry's mode in octal, as 0555</comment>
        <translation>%1 (mode %2)</translation>
    </message>
    <message>
        <source>INSTALLER_SYSROOT names a folder whose name is not valid text in the system's encoding; give the system root a folder whose name is.</source>
        <translation>INSTALLER_SYSROOT names a folder whose name is not valid text in the system's encoding; give the system root a folder whose name is.</translation>
    </message>
    <message>
        <source>lies on a file system mounted read-only</source>
        <translation>lies on a file system mounted read-only</translation>
    </message>
    <message>
        <source>lies on a file system mounted read-only at %1</source>
        <comment>%1 = the folder it is mounted at</comment>
        <translation>lies on a file system mounted read-only at %1</translation>
    </message>
    <message>
        <source>mount it for writing</source>
        <translation>mount it for writing</translation>
    </message>
    <message>
        <source>lies on a disk that is full (%1)</source>
        <comment>%1 = the system's error text</comment>
        <translation>lies on a disk that is full (%1)</translation>
    </message>
    <message>
        <source>free space on it</source>
        <translation>free space on it</translation>
    </message>
    <message>
        <source>is %1, not a folder</source>
        <comment>%1 = a plain file, a fifo, ...</comment>
        <translation>is %1, not a folder</translation>
    </message>
    <message>
        <source>remove it (%1)</source>
        <comment>%1 = what becomes of the folder then</comment>
        <translation>remove it (%1)</translation>
    </message>
    <message>
        <source>is %1, not a plain file</source>
        <comment>%1 = a folder, a fifo, ...</comment>
        <translation>is %1, not a plain file</translation>
    </message>
    <message>
        <source>remove it (the next run makes the file)</source>
        <translation>remove it (the next run makes the file)</translation>
    </message>
    <message>
        <source>remove it</source>
        <translation>remove it</translation>
    </message>
    <message>
        <source>is a symbolic link, and the root's own folders are never reached through one</source>
        <translation>is a symbolic link, and the root's own folders are never reached through one</translation>
    </message>
    <message>
        <source>is a symbolic link to %1, and the root's own folders are never reached through one</source>
        <comment>%1 = where the link leads</comment>
        <translation>is a symbolic link to %1, and the root's own folders are never reached through one</translation>
    </message>
    <message>
        <source>%1 does not exist (%2).</source>
        <comment>%1 = a folder; %2 = what becomes of it</comment>
        <translation>%1 does not exist (%2).</translation>
    </message>
    <message>
        <source>is a symbolic link that leads round in a loop</source>
        <translation>is a symbolic link that leads round in a loop</translation>
    </message>
    <message>
        <source>remove it, or name another system root</source>
        <translation>remove it, or name another system root</translation>
    </message>
    <message>
        <source>has a name longer than the %1 bytes a name may have</source>
        <translation>has a name longer than the %1 bytes a name may have</translation>
    </message>
    <message>
        <source>name another system root, with shorter names</source>
        <translation>name another system root, with shorter names</translation>
    </message>
    <message>
        <source>is longer than the %1 bytes a path may have</source>
        <translation>is longer than the %1 bytes a path may have</translation>
    </message>
    <message>
        <source>name another system root, with a shorter path</source>
        <translation>name another system root, with a shorter path</translation>
    </message>
    <message>
        <source>cannot be made or opened: %1</source>
        <comment>%1 = the system's error text</comment>
        <translation>cannot be made or opened: %1</translation>
    </message>
    <message>
        <source>make the folder, or name another system root</source>
        <translation>make the folder, or name another system root</translation>
    </message>
    <message>
        <source>%1 cannot be opened: %2.</source>
        <comment>%1 = a file or folder; %2 = the system's error text</comment>
        <translation>%1 cannot be opened: %2.</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2.</source>
        <comment>%1 = a file or folder; %2 = the system's error text</comment>
        <translation>%1 cannot be read: %2.</translation>
    </message>
    <message>
        <source>%1 cannot be locked: %2.</source>
        <comment>%1 = a file; %2 = the system's error text</comment>
        <translation>%1 cannot be locked: %2.</translation>
    </message>
    <message>
        <source>%1 cannot be looked at: %2.</source>
        <comment>%1 = a file or folder; %2 = the system's error text</comment>
        <translation>%1 cannot be looked at: %2.</translation>
    </message>
    <message>
        <source>%1 is a symbolic link; remove it, or put a file in its place.</source>
        <translation>%1 is a symbolic link; remove it, or put a file in its place.</translation>
    </message>
    <message>
        <source>%1 is a folder; remove it, or put a file in its place.</source>
        <translation>%1 is a folder; remove it, or put a file in its place.</translation>
    </message>
    <message>
        <source>%1 is not a plain file (a fifo, a socket or a device); remove it, or put a file in its place.</source>
        <translation>%1 is not a plain file (a fifo, a socket or a device); remove it, or put a file in its place.</translation>
    </message>
    <message>
        <source>%1 holds %2 bytes, more than the %3 MiB an ini file of the system root may hold; remove it, or put a smaller file in its place.</source>
        <comment>%1 = the file; %2 = its size; %3 = the most it may hold</comment>
        <translation>%1 holds %2 bytes, more than the %3 MiB an ini file of the system root may hold; remove it, or put a smaller file in its place.</translation>
    </message>
    <message>
        <source>The system keeps no folder %1.</source>
        <comment>%1 = the number of a system folder</comment>
        <translation>The system keeps no folder %1.</translation>
    </message>
</context>
<context>
    <name>CInstallationController</name>
    <message>
        <source>is a symbolic link to %1, which is no folder</source>
        <comment>%1 = where the link leads</comment>
        <translation>is a symbolic link to %1, which is no folder</translation>
    </message>
    <message>
        <source>belongs to another user (user id %1)</source>
        <comment>%1 = the number of the user</comment>
        <translation>belongs to another user (user id %1)</translation>
    </message>
    <message>
        <source>may be written by other users (mode %1)</source>
        <comment>%1 = the folder's mode in octal, as 0777</comment>
        <translation>may be written by other users (mode %1)</translation>
    </message>
    <message>
        <source>%1 %2, and the cache holds programs that run with administrator rights: it must be this user's alone; %3.</source>
        <comment>%1 = the folder of the cache; %2 = whose it is, or who may write to it; %3 = remove it, and what becomes of it then</comment>
        <translation>%1 %2, and the cache holds programs that run with administrator rights: it must be this user's alone; %3.</translation>
    </message>
    <message>
        <source>%1 cannot be written by this user (%2), and Windows Installer makes %3 there for the files it sets aside while it works; give this user the right to write to %1.</source>
        <comment>%1 = the top folder of the drive; %2 = the system's error text; %3 = the folder Windows Installer makes</comment>
        <translation>%1 cannot be written by this user (%2), and Windows Installer makes %3 there for the files it sets aside while it works; give this user the right to write to %1.</translation>
    </message>
    <message>
        <source>The system cannot give its program files folder.</source>
        <translation>The system cannot give its program files folder.</translation>
    </message>
    <message>
        <source>The system cannot give its common application data folder.</source>
        <translation>The system cannot give its common application data folder.</translation>
    </message>
    <message>
        <source>%1 (reached as %2)</source>
        <comment>%1 = the folder named; %2 = where the system reaches it</comment>
        <translation>%1 (reached as %2)</translation>
    </message>
    <message>
        <source>%1 lies in the system root %2, outside its drive: the root's own folders hold only its own files. Name a folder outside the root, or in its drive.</source>
        <comment>%1 = the folder named for the unpack; %2 = the folder of the system root</comment>
        <translation>%1 lies in the system root %2, outside its drive: the root's own folders hold only its own files. Name a folder outside the root, or in its drive.</translation>
    </message>
    <message>
        <source>%1 cannot be made: %2.</source>
        <comment>%1 = a folder; %2 = the system's error text</comment>
        <translation>%1 cannot be made: %2.</translation>
    </message>
    <message>
        <source>%1 (%2 is a link that leads out of the drive); remove the link (%3).</source>
        <comment>%1 = Windows Installer's text, which names the folder; %2 = the link; %3 = what becomes of the folder then</comment>
        <translation>%1 (%2 is a link that leads out of the drive); remove the link (%3).</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <comment>%1 = a file; %2 = what stands in its way, a sentence</comment>
        <translation>%1 cannot be written: %2</translation>
    </message>
    <message>
        <source>%1 cannot be written.</source>
        <comment>%1 = a file</comment>
        <translation>%1 cannot be written.</translation>
    </message>
    <message>
        <source>%1 was not read: it holds more than %2 bytes, the most %3 may hold.</source>
        <comment>%1 = the file; %2 = a number; %3 = the kind of file, as "a configuration file"</comment>
        <translation>%1 was not read: it holds more than %2 bytes, the most %3 may hold.</translation>
    </message>
    <message>
        <source>a teaser text file</source>
        <translation>a teaser text file</translation>
    </message>
    <message>
        <source>a teaser picture</source>
        <translation>a teaser picture</translation>
    </message>
    <message>
        <source>%1 %2 is installed, not the version %3 this setup removes; nothing was removed.</source>
        <comment>%1 = the name of the installed product, %2 = its version, %3 = the version of this setup</comment>
        <translation>%1 %2 is installed, not the version %3 this setup removes; nothing was removed.</translation>
    </message>
    <message>
        <source>The file at %1 is not the download that was checked; it was not installed, and neither was anything else.</source>
        <comment>%1 = the file</comment>
        <translation>The file at %1 is not the download that was checked; it was not installed, and neither was anything else.</translation>
    </message>
    <message>
        <source>The downloaded file %1 cannot take its place at %2 (%3).</source>
        <comment>%1 = the downloaded file, %2 = the file it replaces, %3 = the system's error text</comment>
        <translation>The downloaded file %1 cannot take its place at %2 (%3).</translation>
    </message>
    <message>
        <source>The cached configuration %1 cannot be rewritten to name the downloaded packages (%2); nothing was installed.</source>
        <comment>%1 = the configuration file, %2 = the system's error text</comment>
        <translation>The cached configuration %1 cannot be rewritten to name the downloaded packages (%2); nothing was installed.</translation>
    </message>
    <message>
        <source>The downloaded file %1 that a run ended early left set aside cannot be put back at %2 (%3).</source>
        <comment>%1 = the file set aside, %2 = its place, %3 = the system's error text</comment>
        <translation>The downloaded file %1 that a run ended early left set aside cannot be put back at %2 (%3).</translation>
    </message>
    <message>
        <source>nothing of it was installed</source>
        <translation>nothing of it was installed</translation>
    </message>
    <message>
        <source>nothing was repaired from it</source>
        <translation>nothing was repaired from it</translation>
    </message>
    <message>
        <source>The file at %1 changed since it was checked: its bytes are not the ones whose signature was checked; it was not installed, and neither was anything else.</source>
        <comment>%1 = the file</comment>
        <translation>The file at %1 changed since it was checked: its bytes are not the ones whose signature was checked; it was not installed, and neither was anything else.</translation>
    </message>
    <message>
        <source>The package %1 changed since it was downloaded: it does not bear the maker's signature; %2.</source>
        <comment>%1 = the package file; %2 = what became of it (nothing of it was installed)</comment>
        <translation>The package %1 changed since it was downloaded: it does not bear the maker's signature; %2.</translation>
    </message>
    <message>
        <source>The record %1 of the downloaded packages&apos; checked bytes cannot be written (%2); nothing was installed.</source>
        <comment>%1 = the record&apos;s file, %2 = the system&apos;s error text</comment>
        <translation>The record %1 of the downloaded packages&apos; checked bytes cannot be written (%2); nothing was installed.</translation>
    </message>
    <message>
        <source>The package %1 is not a download whose bytes were checked: %2 records none of it; %3.</source>
        <comment>%1 = the package file; %2 = the cache&apos;s record of the checked downloads; %3 = what became of it (nothing was repaired from it)</comment>
        <translation>The package %1 is not a download whose bytes were checked: %2 records none of it; %3.</translation>
    </message>
    <message>
        <source>The package %1 is not the download that was checked: its bytes are not the ones %2 records; %3.</source>
        <comment>%1 = the package file; %2 = the cache&apos;s record of the checked downloads; %3 = what became of it (nothing was repaired from it)</comment>
        <translation>The package %1 is not the download that was checked: its bytes are not the ones %2 records; %3.</translation>
    </message>
    <message>
        <source>a record of downloads</source>
        <translation>a record of downloads</translation>
    </message>
    <message>
        <source>The package %1 is not the package this run unpacked, nor a download whose bytes were checked: %2 records none of it; %3.</source>
        <comment>%1 = the package file; %2 = the cache&apos;s record of the checked downloads; %3 = what became of it (nothing was repaired from it)</comment>
        <translation>The package %1 is not the package this run unpacked, nor a download whose bytes were checked: %2 records none of it; %3.</translation>
    </message>
    <message>
        <source>The package %1 cannot be read (%2); %3.</source>
        <comment>%1 = the package file; %2 = the system's error text; %3 = what became of it</comment>
        <translation>The package %1 cannot be read (%2); %3.</translation>
    </message>
</context>
<context>
    <name>CUnpacker</name>
    <message>
        <source>a configuration file</source>
        <translation>a configuration file</translation>
    </message>
    <message>
        <source>payload entry %1</source>
        <comment>%1 = the entry's name</comment>
        <translation>payload entry %1</translation>
    </message>
    <message>
        <source>The program cannot tell its own file: it was moved, removed or replaced since it started. Start the setup program again.</source>
        <translation>The program cannot tell its own file: it was moved, removed or replaced since it started. Start the setup program again.</translation>
    </message>
    <message>
        <source>%1, the program's own file, cannot be opened: %2.</source>
        <comment>%1 = the program's file; %2 = the system's error text</comment>
        <translation>%1, the program's own file, cannot be opened: %2.</translation>
    </message>
    <message>
        <source>%1 is not the program that runs: it was replaced since the program started. Start the setup program again.</source>
        <comment>%1 = the program's file</comment>
        <translation>%1 is not the program that runs: it was replaced since the program started. Start the setup program again.</translation>
    </message>
</context>
<context>
    <name>CInstallationPackageHandler</name>
    <message>
        <source>cannot be opened (%1)</source>
        <comment>%1 = the system's error text</comment>
        <translation>cannot be opened (%1)</translation>
    </message>
    <message>
        <source>is not a Windows Installer package (error %1)</source>
        <comment>%1 = the error code</comment>
        <translation>is not a Windows Installer package (error %1)</translation>
    </message>
    <message>
        <source>is not a Windows Installer package of %1 (error %2)</source>
        <comment>%1 = the name of the product the configuration names, and its version; %2 = the error code</comment>
        <translation>is not a Windows Installer package of %1 (error %2)</translation>
    </message>
    <message>
        <source>is %1, not the product the configuration names</source>
        <comment>%1 = the name of the package&apos;s product and its version</comment>
        <translation>is %1, not the product the configuration names</translation>
    </message>
    <message>
        <source>is %1, not %2 as the configuration names</source>
        <comment>%1 = the name of the package&apos;s product and its version; %2 = the name of the product the configuration names, and its version</comment>
        <translation>is %1, not %2 as the configuration names</translation>
    </message>
    <message>
        <source>is not the download whose signature was checked: another file took its name</source>
        <translation>is not the download whose signature was checked: another file took its name</translation>
    </message>
    <message>
        <source>The package %1 %2; %3.</source>
        <comment>%1 = the package file; %2 = what is wrong with it; %3 = what became of it (nothing of it was installed)</comment>
        <translation>The package %1 %2; %3.</translation>
    </message>
    <message>
        <source>nothing of it was installed</source>
        <translation>nothing of it was installed</translation>
    </message>
    <message>
        <source>nothing was repaired from it</source>
        <translation>nothing was repaired from it</translation>
    </message>
    <message>
        <source>cannot be read (%1)</source>
        <comment>%1 = the system's error text</comment>
        <translation>cannot be read (%1)</translation>
    </message>
    <message>
        <source>holds more than %1 bytes, the most that is read of a package</source>
        <comment>%1 = the largest size of a package, in bytes</comment>
        <translation>holds more than %1 bytes, the most that is read of a package</translation>
    </message>
    <message>
        <source>changed since it was checked: its bytes are not the ones that were checked</source>
        <translation>changed since it was checked: its bytes are not the ones that were checked</translation>
    </message>
    <message>
        <source>The transform %1 %2; nothing of the package %3 was installed.</source>
        <comment>%1 = the transform file; %2 = what is wrong with it; %3 = the package file</comment>
        <translation>The transform %1 %2; nothing of the package %3 was installed.</translation>
    </message>
    <message>
        <source>The cabinet %1 of the package %2 %3; %4.</source>
        <comment>%1 = the cabinet file; %2 = the package file; %3 = what is wrong with the cabinet; %4 = what became of the package (nothing of it was installed)</comment>
        <translation>The cabinet %1 of the package %2 %3; %4.</translation>
    </message>
    <message>
        <source>was not checked: this run did not unpack it beside the package</source>
        <translation>was not checked: this run did not unpack it beside the package</translation>
    </message>
</context>
<context>
    <name>CWebUpdateCore</name>
    <message>
        <source>a teaser list</source>
        <translation>a teaser list</translation>
    </message>
</context>
<context>
    <name>CResourceHandler</name>
    <message>
        <source>a teaser picture</source>
        <translation>a teaser picture</translation>
    </message>
</context>
<context>
    <name>Button tooltip</name>
    <message>
        <source>Remove</source>
        <comment>Tooltip for a button that removes the selected list item.</comment>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Clear</source>
        <comment>Tooltip of the filter clear button.</comment>
        <translation>Clear</translation>
    </message>
</context>
</TS>
