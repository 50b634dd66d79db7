<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar">
<context>
    <name>Button text</name>
    <message>
        <source>Help</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>تعليمات</translation>
    </message>
    <message>
        <source>Reset</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>إعادة تعيين</translation>
    </message>
    <message>
        <source>Restore default settings</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>استعادة الإعدادات الافتراضية</translation>
    </message>
    <message>
        <source>OK</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>موافق</translation>
    </message>
    <message>
        <source>Yes</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>نعم</translation>
    </message>
    <message>
        <source>Yes to all</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>نعم للكل</translation>
    </message>
    <message>
        <source>Open</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>فتح</translation>
    </message>
    <message>
        <source>Save</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>حفظ</translation>
    </message>
    <message>
        <source>Save all</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>حفظ الكل</translation>
    </message>
    <message>
        <source>No</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>لا</translation>
    </message>
    <message>
        <source>No to all</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>لا للكل</translation>
    </message>
    <message>
        <source>Cancel</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>Close</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>إغلاق</translation>
    </message>
    <message>
        <source>Discard</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>تجاهل التغييرات</translation>
    </message>
    <message>
        <source>Apply</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>تطبيق</translation>
    </message>
    <message>
        <source>Abort</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>إيقاف</translation>
    </message>
    <message>
        <source>Retry</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>إعادة المحاولة</translation>
    </message>
    <message>
        <source>Ignore</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>تجاهل</translation>
    </message>
    <message>
        <source>Back</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>رجوع</translation>
    </message>
    <message>
        <source>Next</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>التالي</translation>
    </message>
    <message>
        <source>Exit</source>
        <comment>Text for a push button or tooltip.</comment>
        <translation>خروج</translation>
    </message>
</context>
<context>
    <name>CInstallerMainWindow</name>
    <message>
        <source>Initialising failed</source>
        <translation>فشلت التهيئة</translation>
    </message>
    <message>
        <source>Unable to proceed with the Installer execution.</source>
        <translation>يتعذر متابعة تشغيل برنامج التثبيت.</translation>
    </message>
    <message>
        <source>You do not have sufficient privileges to complete this installation for all users of the computer. Log on as an administrator and then retry this installation.</source>
        <translation>ليست لديك الصلاحيات الكافية لإكمال هذا التثبيت لجميع مستخدمي الحاسوب. سجّل الدخول بصفتك مسؤولاً ثم أعد محاولة التثبيت.</translation>
    </message>
    <message>
        <source>The existing version of [2] on the PC cannot be updated using this update package. Installation cannot continue.</source>
        <comment>[2] = Name of the product</comment>
        <translation>لا يمكن تحديث الإصدار الموجود من [2] على هذا الحاسوب باستخدام حزمة التحديث هذه. لا يمكن متابعة التثبيت.</translation>
    </message>
    <message>
        <source>Given path is not valid. Please choose another path.</source>
        <translation>المسار المحدد غير صالح. يُرجى اختيار مسار آخر.</translation>
    </message>
    <message>
        <source>The selected language is different from the language used when [2] was originally installed. Select the same language that was used in the first installation or start the installation from Control Panel =&gt; Add/Remove Programs.</source>
        <comment>[2] = Name of the product</comment>
        <translation>تختلف اللغة المحددة عن اللغة التي استُخدمت عند تثبيت [2] أول مرة. اختر اللغة نفسها التي استُخدمت في التثبيت الأول، أو ابدأ التثبيت من لوحة التحكم =&gt; إضافة/إزالة البرامج.</translation>
    </message>
    <message>
        <source>The language in this update installation is different from the language used in the original installation. Installation cannot continue.</source>
        <translation>تختلف لغة تثبيت التحديث هذا عن اللغة المستخدمة في التثبيت الأصلي. لا يمكن متابعة التثبيت.</translation>
    </message>
    <message>
        <source>[2] installation requires that [3] [4] or later is installed before you can continue.</source>
        <comment>[2] = Name of the product</comment>
        <translation>يتطلب تثبيت [2] وجود [3] [4] أو إصدار أحدث قبل أن تتمكن من المتابعة.</translation>
    </message>
    <message>
        <source>[2] requires Internet Explorer version 6.0. Update your Internet Explorer version and then restart the [2] installation.</source>
        <comment>[2] = Name of the product</comment>
        <translation>يتطلب [2] الإصدار 6.0 من Internet Explorer. حدّث Internet Explorer ثم أعد تشغيل تثبيت [2].</translation>
    </message>
    <message>
        <source>This operating system is not supported. Installation will not continue. Please refer to the user's guide for supported operating systems.</source>
        <translation>نظام التشغيل هذا غير مدعوم، ولن يستمر التثبيت. راجع دليل المستخدم لمعرفة أنظمة التشغيل المدعومة.</translation>
    </message>
    <message>
        <source>This version of [2] is already installed on this PC. Installation cancelled.</source>
        <comment>[2] = Name of the product</comment>
        <translation>هذا الإصدار من [2] مثبت بالفعل على هذا الحاسوب. أُلغي التثبيت.</translation>
    </message>
    <message>
        <source>Installation found [2] on this computer. Because [3] and [2] cannot function flawlessly in the same computer, installation was cancelled. To use [3] in this computer, first uninstall [2].</source>
        <comment>[2] = Name of the product blocking the installation, [3] = Name of the product being installed</comment>
        <translation>عثر التثبيت على [2] في هذا الحاسوب. ولأن [3] و[2] لا يمكنهما العمل دون أخطاء على الحاسوب نفسه، فقد أُلغي التثبيت. لاستخدام [3] على هذا الحاسوب، أزل تثبيت [2] أولاً.</translation>
    </message>
    <message>
        <source>The version of [2] already installed on this computer is newer than the one you are trying to install. Installation will not continue.</source>
        <comment>[2] = Name of the product</comment>
        <translation>إصدار [2] المثبت على هذا الحاسوب أحدث من الإصدار الذي تحاول تثبيته. لن يستمر التثبيت.</translation>
    </message>
    <message>
        <source>Another version of [2] has been detected. Please remove it before continuing.</source>
        <comment>[2] = Name of the product</comment>
        <translation>تم اكتشاف إصدار آخر من [2]. يُرجى إزالته قبل المتابعة.</translation>
    </message>
    <message>
        <source>Installation was unable to uninstall the previous version of [2].</source>
        <comment>[2] = Name of the product</comment>
        <translation>تعذر على التثبيت إزالة الإصدار السابق من [2].</translation>
    </message>
    <message>
        <source>Hardware installation wizard is open. You must close (cancel) the wizard before continuing. Click OK after closing the wizard, or click Cancel to cancel this installation.</source>
        <translation>معالج تثبيت الأجهزة مفتوح. يجب إغلاق المعالج (إلغاؤه) قبل المتابعة. انقر «موافق» بعد إغلاق المعالج، أو انقر «إلغاء» لإيقاف هذا التثبيت.</translation>
    </message>
    <message>
        <source>The USB cable requires at least Service Pack 3 for Windows 2000 or Service Pack 1 for Windows XP. You must update the Windows Service Pack or the USB cable connection will not work. Newest Microsoft Service Pack can be downloaded from Microsoft web page.</source>
        <translation>يتطلب كبل USB حزمة الخدمة 3 على الأقل لنظام Windows 2000 أو حزمة الخدمة 1 لنظام Windows XP. يجب تحديث حزمة خدمة Windows وإلا فلن يعمل الاتصال عبر كبل USB. يمكن تنزيل أحدث حزمة خدمة من موقع Microsoft على الويب.</translation>
    </message>
    <message>
        <source>The installation has detected a [2] phone connected to your PC via cable. Please disconnect the cable from your PC before continuing.</source>
        <comment>[2] = Name of the product</comment>
        <translation>اكتشف التثبيت هاتف [2] متصلاً بحاسوبك عبر كبل. يُرجى فصل الكبل عن الحاسوب قبل المتابعة.</translation>
    </message>
    <message>
        <source>This version of [2] cannot be used with the currently installed version of [3]. Update or uninstall [3] before trying to install [2] again.</source>
        <comment>[2] = Name of the product being installed, [3] = Name of the product blocking the installation</comment>
        <translation>لا يمكن استخدام هذا الإصدار من [2] مع الإصدار المثبت حاليًا من [3]. حدّث [3] أو أزل تثبيته قبل محاولة تثبيت [2] مرة أخرى.</translation>
    </message>
    <message>
        <source>[2] requires [3] in order to function properly. Are you sure you want to continue uninstalling [3]?</source>
        <comment>[2] = Name of the product, [3] = Name of the product required to be installed</comment>
        <translation>يحتاج [2] إلى [3] ليعمل بشكل صحيح. هل تريد بالتأكيد متابعة إزالة تثبيت [3]؟</translation>
    </message>
    <message>
        <source>Critical error</source>
        <translation>خطأ فادح</translation>
    </message>
    <message>
        <source>Crital error (code: %1). Cannot proceed.</source>
        <comment>%1 = Error code in numeric format</comment>
        <translation>خطأ فادح (الرمز: %1). لا يمكن المتابعة.</translation>
    </message>
    <message>
        <source>%1 already installed.</source>
        <comment>%1 = Name of the product</comment>
        <translation>%1 مثبت بالفعل.</translation>
    </message>
    <message>
        <source>The version of %1 already installed on this computer is newer than the one you are trying to install. Installation will not continue.</source>
        <comment>%1 = Name of the product</comment>
        <translation>إصدار %1 المثبت على هذا الحاسوب أحدث من الإصدار الذي تحاول تثبيته. لن يستمر التثبيت.</translation>
    </message>
    <message>
        <source>Initialisation failed</source>
        <translation>فشلت التهيئة</translation>
    </message>
    <message>
        <source>Installer can not proceed.</source>
        <translation>لا يمكن لبرنامج التثبيت المتابعة.</translation>
    </message>
    <message>
        <source>You do not have sufficient privileges to complete this installation. Log on as an administrator and retry installation.</source>
        <translation>ليست لديك الصلاحيات الكافية لإكمال هذا التثبيت. سجّل الدخول بصفتك مسؤولاً وأعد محاولة التثبيت.</translation>
    </message>
    <message>
        <source>This operating system is not supported. Installation will not continue.</source>
        <translation>نظام التشغيل هذا غير مدعوم. لن يستمر التثبيت.</translation>
    </message>
    <message>
        <source>This installation requires at least Service Pack %1 for your operating system. You must update the Windows Service Pack before installation can continue.</source>
        <comment>%1 = Minimum required operating system service pack for the installation in numeric format.</comment>
        <translation>يتطلب هذا التثبيت حزمة الخدمة %1 على الأقل لنظام التشغيل لديك. يجب تحديث حزمة خدمة Windows قبل أن يتمكن التثبيت من المتابعة.</translation>
    </message>
    <message>
        <source>Installation found %1 on this computer. Installation was cancelled because %1 and %2 cannot function flawlessly on the same computer. To use %2 on this computer, uninstall the other software.</source>
        <comment>%1 = Name of the product that is installed and causes that this installation can not continue, %2 = Name of the product being installed</comment>
        <translation>عثر التثبيت على %1 في هذا الحاسوب. أُلغي التثبيت لأن %1 و%2 لا يمكنهما العمل دون أخطاء على الحاسوب نفسه. لاستخدام %2 على هذا الحاسوب، أزل تثبيت البرنامج الآخر.</translation>
    </message>
    <message>
        <source>Installation cannot continue because a required product was not found on your computer. Check the application requirements and install the missing product.</source>
        <translation>لا يمكن متابعة التثبيت لعدم العثور على منتج مطلوب في حاسوبك. تحقق من متطلبات التطبيق وثبّت المنتج الناقص.</translation>
    </message>
    <message>
        <source>Installation found %1 on this computer. Installation was cancelled because %1 and %2 cannot function flawlessly in the same computer. To use %2 on this computer, please update the other software to the latest version.</source>
        <comment>%1 = Name of the product that is installed with unallowed version and causes that this installation can not continue, %2 = Name of the product being installed</comment>
        <translation>عثر التثبيت على %1 في هذا الحاسوب. أُلغي التثبيت لأن %1 و%2 لا يمكنهما العمل دون أخطاء على الحاسوب نفسه. لاستخدام %2 على هذا الحاسوب، يُرجى تحديث البرنامج الآخر إلى أحدث إصدار.</translation>
    </message>
    <message>
        <source>Windows Media Feature Pack needed</source>
        <comment>Error messabox title</comment>
        <translation>يلزم تثبيت Windows Media Feature Pack</translation>
    </message>
    <message>
        <source>Unknown error (code: %1).</source>
        <comment>%1 = Errocode in numeric format.</comment>
        <translation>خطأ غير معروف (الرمز: %1).</translation>
    </message>
    <message>
        <source>Cancel installation?</source>
        <translation>إيقاف التثبيت؟</translation>
    </message>
    <message>
        <source>Close the application?</source>
        <translation>إغلاق التطبيق؟</translation>
    </message>
    <message>
        <source>Are you sure you want to close the application?</source>
        <translation>هل تريد بالتأكيد إغلاق التطبيق؟</translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation>فشل التنزيل</translation>
    </message>
    <message>
        <source>The latest version of %1 could not be downloaded. The current version will be installed.</source>
        <comment>%1 = Name of the product</comment>
        <translation>تعذّر تنزيل أحدث إصدار من %1. سيتم تثبيت الإصدار الحالي.</translation>
    </message>
    <message>
        <source>Update failed</source>
        <translation>فشل التحديث</translation>
    </message>
    <message>
        <source>The downloaded version of %1 could not be started.</source>
        <comment>%1 = Name of the product</comment>
        <translation>تعذّر تشغيل الإصدار الذي تم تنزيله من %1.</translation>
    </message>
    <message>
        <source>Are you sure you want to cancel the %1 installation?</source>
        <comment>%1 = Name of the product</comment>
        <translation>هل تريد بالتأكيد إيقاف عملية تثبيت %1؟</translation>
    </message>
    <message>
        <source>Cancel repair?</source>
        <translation>إيقاف الإصلاح؟</translation>
    </message>
    <message>
        <source>Cancel uninstallation?</source>
        <translation>إيقاف إزالة التثبيت؟</translation>
    </message>
    <message>
        <source>Are you sure you want to cancel the %1 repair?</source>
        <comment>%1 = Name of the product</comment>
        <translation>هل تريد بالتأكيد إيقاف إصلاح %1؟</translation>
    </message>
    <message>
        <source>Are you sure you want to cancel the uninstallation of %1?</source>
        <comment>%1 = Name of the product</comment>
        <translation>هل تريد بالتأكيد إيقاف إزالة تثبيت %1؟</translation>
    </message>
    <message>
        <source>Get started</source>
        <translation>البدء</translation>
    </message>
    <message>
        <source>Repair/Uninstall</source>
        <translation>إصلاح/إزالة التثبيت</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>إنهاء</translation>
    </message>
    <message>
        <source>Start uninstallation</source>
        <translation>بدء إزالة التثبيت</translation>
    </message>
    <message>
        <source>Uninstall %1</source>
        <translatorcomment>The middle step of a removal started with /X, in the step bar, whose steps have no room for the product's name: the page's title above them names it.</translatorcomment>
        <translation>إزالة التثبيت</translation>
    </message>
    <message>
        <source>Complete uninstallation</source>
        <translation>إكمال إزالة التثبيت</translation>
    </message>
    <message>
        <source>Accept agreement</source>
        <translation>قبول الاتفاقية</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>تثبيت</translation>
    </message>
    <message>
        <source>Repair</source>
        <translation>إصلاح</translation>
    </message>
    <message>
        <source>Uninstall</source>
        <translation>إزالة التثبيت</translation>
    </message>
    <message>
        <source>Repair %1</source>
        <comment>%1 = Name of the product</comment>
        <translation>إصلاح %1</translation>
    </message>
    <message>
        <source>Uninstall %1</source>
        <comment>%1 = Name of the product</comment>
        <translation>إزالة تثبيت %1</translation>
    </message>
    <message>
        <source>Corvane Marl Suite</source>
        <translation>Corvane Marl Suite</translation>
    </message>
    <message>
        <source>Maintenance</source>
        <translation>الصيانة</translation>
    </message>
    <message>
        <source>Update Corvane Marl Suite</source>
        <translation>تحديث Corvane Marl Suite</translation>
    </message>
    <message>
        <source>Install %1</source>
        <comment>%1 = Name of the product</comment>
        <translation>تثبيت %1</translation>
    </message>
    <message>
        <source>Complete uninstallation</source>
        <comment>Complete as a verb</comment>
        <translation>إكمال إزالة التثبيت</translation>
    </message>
    <message>
        <source>Repair Corvane Marl Suite</source>
        <translation>إصلاح Corvane Marl Suite</translation>
    </message>
    <message>
        <source>a catalogue</source>
        <translation>كتالوج لغة</translation>
    </message>
    <message>
        <source>%1 requires that the Media Feature Pack for N and KN editions of Windows 7 is installed on your computer. You can download the pack from &lt;a href=&quot;%2&quot;&gt;Microsoft&lt;/a&gt;. After installing the pack, you can try to install %1 again.</source>
        <comment>%1 = Corvane Marl Suite product name; %2 URL to the appropriate web page</comment>
        <translation>يتطلب %1 تثبيت Media Feature Pack لإصدارات N وKN من Windows 7 على حاسوبك. يمكنك تنزيل الحزمة من &lt;a href=&quot;%2&quot;&gt;Microsoft&lt;/a&gt;. بعد تثبيت الحزمة، يمكنك محاولة تثبيت %1 مرة أخرى.</translation>
    </message>
</context>
<context>
    <name>CInstallerUtils</name>
    <message>
        <source>Arabic</source>
        <translation>العربية</translation>
    </message>
    <message>
        <source>Chinese (Taiwan)</source>
        <translation>الصينية (تايوان)</translation>
    </message>
    <message>
        <source>Czech</source>
        <translation>التشيكية</translation>
    </message>
    <message>
        <source>Danish</source>
        <translation>الدنماركية</translation>
    </message>
    <message>
        <source>German</source>
        <translation>الألمانية</translation>
    </message>
    <message>
        <source>Greek</source>
        <translation>اليونانية</translation>
    </message>
    <message>
        <source>English (US)</source>
        <translation>الإنجليزية (الولايات المتحدة)</translation>
    </message>
    <message>
        <source>Spanish (Spain)</source>
        <translation>الإسبانية (إسبانيا)</translation>
    </message>
    <message>
        <source>Finnish</source>
        <translation>الفنلندية</translation>
    </message>
    <message>
        <source>French</source>
        <translation>الفرنسية</translation>
    </message>
    <message>
        <source>Hebrew</source>
        <translation>العبرية</translation>
    </message>
    <message>
        <source>Hungarian</source>
        <translation>المجرية</translation>
    </message>
    <message>
        <source>Italian</source>
        <translation>الإيطالية</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>اليابانية</translation>
    </message>
    <message>
        <source>Korean</source>
        <translation>الكورية</translation>
    </message>
    <message>
        <source>Dutch</source>
        <translation>الهولندية</translation>
    </message>
    <message>
        <source>Norwegian</source>
        <translation>النرويجية</translation>
    </message>
    <message>
        <source>Polish</source>
        <translation>البولندية</translation>
    </message>
    <message>
        <source>Portuguese (Brazil)</source>
        <translation>البرتغالية (البرازيل)</translation>
    </message>
    <message>
        <source>Romanian</source>
        <translation>الرومانية</translation>
    </message>
    <message>
        <source>Russian</source>
        <translation>الروسية</translation>
    </message>
    <message>
        <source>Croatian</source>
        <translation>الكرواتية</translation>
    </message>
    <message>
        <source>Slovak</source>
        <translation>السلوفاكية</translation>
    </message>
    <message>
        <source>Filipino</source>
        <translation>الفلبينية</translation>
    </message>
    <message>
        <source>Swedish</source>
        <translation>السويدية</translation>
    </message>
    <message>
        <source>Thai</source>
        <translation>التايلاندية</translation>
    </message>
    <message>
        <source>Turkish</source>
        <translation>التركية</translation>
    </message>
    <message>
        <source>Indonesian</source>
        <translation>الإندونيسية</translation>
    </message>
    <message>
        <source>Ukrainian</source>
        <translation>الأوكرانية</translation>
    </message>
    <message>
        <source>Slovenian</source>
        <translation>السلوفينية</translation>
    </message>
    <message>
        <source>Estonian</source>
        <translation>الإستونية</translation>
    </message>
    <message>
        <source>Latvian</source>
        <translation>اللاتفية</translation>
    </message>
    <message>
        <source>Lithuanian</source>
        <translation>الليتوانية</translation>
    </message>
    <message>
        <source>Vietnamese</source>
        <translation>الفيتنامية</translation>
    </message>
    <message>
        <source>Hindi</source>
        <translation>الهندية</translation>
    </message>
    <message>
        <source>Malay</source>
        <translation>الملايوية</translation>
    </message>
    <message>
        <source>Chinese (P.R.C)</source>
        <translation>الصينية (جمهورية الصين الشعبية)</translation>
    </message>
    <message>
        <source>English (UK)</source>
        <translation>الإنجليزية (المملكة المتحدة)</translation>
    </message>
    <message>
        <source>Spanish (American)</source>
        <translation>الإسبانية (أمريكا اللاتينية)</translation>
    </message>
    <message>
        <source>Portuguese (Portugal)</source>
        <translation>البرتغالية (البرتغال)</translation>
    </message>
    <message>
        <source>Chinese (Hong Kong)</source>
        <translation>الصينية (هونغ كونغ)</translation>
    </message>
    <message>
        <source>French (Canada)</source>
        <translation>الفرنسية (كندا)</translation>
    </message>
</context>
<context>
    <name>CInstallerWizard</name>
    <message>
        <source>Finish</source>
        <translation>إنهاء</translation>
    </message>
    <message>
        <source>I accept</source>
        <translation>أوافق</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>متابعة</translation>
    </message>
</context>
<context>
    <name>Dialog caption</name>
    <message>
        <source>Close</source>
        <comment>Tooltip/menu item for the close button in the caption</comment>
        <translation>إغلاق</translation>
    </message>
    <message>
        <source>Minimise</source>
        <comment>Tooltip/menu item for the minimize button in the caption</comment>
        <translation>تصغير</translation>
    </message>
    <message>
        <source>Maximise</source>
        <comment>Tooltip/menu item for the maximize button in the caption</comment>
        <translation>تكبير</translation>
    </message>
    <message>
        <source>Restore</source>
        <comment>Tooltip/menu item for the restore button in the caption</comment>
        <translation>استعادة</translation>
    </message>
    <message>
        <source>Move</source>
        <comment>Menu item for the moving the window in the system menu</comment>
        <translation>نقل</translation>
    </message>
    <message>
        <source>Resize</source>
        <comment>Menu item for the resizing the window in the system menu</comment>
        <translation>تغيير الحجم</translation>
    </message>
</context>
<context>
    <name>Message box icon</name>
    <message>
        <source>Question</source>
        <comment>What a screen reader says of the picture beside a message.</comment>
        <translation>سؤال</translation>
    </message>
    <message>
        <source>Warning</source>
        <comment>What a screen reader says of the picture beside a message.</comment>
        <translation>تحذير</translation>
    </message>
    <message>
        <source>Error</source>
        <comment>What a screen reader says of the picture beside a message.</comment>
        <translation>خطأ</translation>
    </message>
    <message>
        <source>Information</source>
        <comment>What a screen reader says of the picture beside a message.</comment>
        <translation>معلومات</translation>
    </message>
</context>
<context>
    <name>CLanguagePage</name>
    <message>
        <source>Start by selecting the installation language</source>
        <comment>Text on top of the language selection list view.</comment>
        <translation>ابدأ باختيار لغة التثبيت</translation>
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
        <translation>جارٍ البحث على الإنترنت عن أحدث إصدار من %1</translation>
    </message>
    <message>
        <source>There is an updated version of %1 available. What would you like to do?</source>
        <comment>%1 = Name of the product</comment>
        <translation>يتوفر إصدار أحدث من %1. ماذا تريد أن تفعل؟</translation>
    </message>
    <message>
        <source>Download and install the latest version (highly recommended)</source>
        <translation>تنزيل أحدث إصدار وتثبيته (موصى به بشدة)</translation>
    </message>
    <message>
        <source>Install the current version</source>
        <translation>تثبيت الإصدار الحالي</translation>
    </message>
    <message>
        <source>You are installing the latest version of %1.</source>
        <comment>%1 = Name of the product</comment>
        <translation>أنت تقوم بتثبيت أحدث إصدار من %1.</translation>
    </message>
    <message>
        <source>Download</source>
        <comment>button text when user has selected to download new version</comment>
        <translation>تنزيل</translation>
    </message>
    <message>
        <source>The internet could not be checked for a newer version of %1. The version of this installer will be installed.</source>
        <comment>%1 = Name of the product</comment>
        <translation>تعذّر البحث على الإنترنت عن إصدار أحدث من %1. سيتم تثبيت الإصدار الموجود في برنامج التثبيت هذا.</translation>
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
        <translation>جارٍ تنزيل %1</translation>
    </message>
    <message>
        <source>Download complete. Corvane Installer must be restarted in order to continue with the installation. Click Restart to restart the installer and to proceed to the license agreement.</source>
        <translation>اكتمل التنزيل. يجب إعادة تشغيل برنامج تثبيت Corvane لمتابعة التثبيت. انقر فوق إعادة التشغيل لإعادة تشغيل برنامج التثبيت والانتقال إلى اتفاقية الترخيص.</translation>
    </message>
    <message>
        <source>About %1 hours %2 minutes left</source>
        <comment>%1 = remaining hours, %2 = remaining minutes</comment>
        <translation>يتبقى حوالي %1 ساعات و%2 دقائق</translation>
    </message>
    <message>
        <source>About %1 minutes %2 seconds left</source>
        <comment>%1 = remaining minutes, %2 = remaining seconds</comment>
        <translation>يتبقى حوالي %1 دقائق و%2 ثوانٍ</translation>
    </message>
    <message>
        <source>About %1 seconds left</source>
        <comment>%1 = remaining seconds</comment>
        <translation>يتبقى حوالي %1 ثوانٍ</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>إعادة التشغيل</translation>
    </message>
</context>
<context>
    <name>CLicensePage</name>
    <message>
        <source>Read the following licence agreement carefully. You need to accept the terms of the agreement to be able to install %1.</source>
        <comment>%1 = Name of the product</comment>
        <translation>اقرأ اتفاقية الترخيص التالية بعناية. يجب أن توافق على شروط الاتفاقية لتتمكن من تثبيت %1.</translation>
    </message>
    <message>
        <source>Save as text file</source>
        <translation>حفظ كملف نصي</translation>
    </message>
    <message>
        <source>%1 Licence Agreement.txt</source>
        <comment>%1 = Name of the product; file name for license agreement</comment>
        <translation>%1 اتفاقية الترخيص.txt</translation>
    </message>
    <message>
        <source>(*.txt)</source>
        <translation>ملفات نصية (*.txt)</translation>
    </message>
    <message>
        <source>The licence agreement was not saved</source>
        <translation>لم يتم حفظ اتفاقية الترخيص</translation>
    </message>
    <message>
        <source>The licence agreement could not be saved as %1.

%2</source>
        <comment>%1 = the chosen file, %2 = the system&apos;s reason</comment>
        <translation>تعذّر حفظ اتفاقية الترخيص باسم %1.

%2</translation>
    </message>
    <message>
        <source>a licence picture</source>
        <translation>صورة الترخيص</translation>
    </message>
    <message>
        <source>a licence text</source>
        <translation>نص الترخيص</translation>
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
        <translation>إصلاح تثبيت %1</translation>
    </message>
    <message>
        <source>Uninstall %1 from your computer</source>
        <comment>%1 = Name of the product</comment>
        <translation>إلغاء تثبيت %1 من جهاز الكمبيوتر</translation>
    </message>
    <message>
        <source>Repair your %1 installation or remove the application completely.</source>
        <comment>%1 = Name of the product</comment>
        <translation>أصلح تثبيت %1 أو أزل التطبيق بالكامل.</translation>
    </message>
    <message>
        <source>Repair</source>
        <translation>إصلاح</translation>
    </message>
    <message>
        <source>Uninstall</source>
        <translation>إلغاء التثبيت</translation>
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
        <translation>جارٍ الإلغاء...</translation>
    </message>
    <message>
        <source>Installing %1</source>
        <comment>%1 = Name of the product</comment>
        <translation>جارٍ تثبيت %1</translation>
    </message>
    <message>
        <source>Repairing %1</source>
        <comment>%1 = Name of the product</comment>
        <translation>جارٍ إصلاح %1</translation>
    </message>
    <message>
        <source>Uninstalling %1</source>
        <comment>%1 = Name of the product</comment>
        <translation>جارٍ إلغاء تثبيت %1</translation>
    </message>
    <message>
        <source>This may take several minutes. Please wait.</source>
        <translation>قد يستغرق ذلك عدة دقائق. يرجى الانتظار.</translation>
    </message>
</context>
<context>
    <name>CCompletePage</name>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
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
        <translation>يجب إعادة تشغيل الكمبيوتر قبل أن تتمكن من استخدام التطبيق.</translation>
    </message>
    <message>
        <source>%1 not installed</source>
        <comment>%1 = Name of the product</comment>
        <translation>لم يتم تثبيت %1</translation>
    </message>
    <message>
        <source>%1 was not installed on your computer.</source>
        <comment>%1 = Name of the product</comment>
        <translation>لم يتم تثبيت %1 على جهاز الكمبيوتر.</translation>
    </message>
    <message>
        <source>%1 installed</source>
        <comment>%1 = Name of the product</comment>
        <translation>تم تثبيت %1</translation>
    </message>
    <message>
        <source>%1 has been successfully installed on your computer.</source>
        <comment>%1 = Name of the product</comment>
        <translation>تم تثبيت %1 بنجاح على جهاز الكمبيوتر.</translation>
    </message>
    <message>
        <source>I want to restart my computer now (highly recommended)</source>
        <translation>أريد إعادة تشغيل الكمبيوتر الآن (موصى به بشدة)</translation>
    </message>
    <message>
        <source>I will restart my computer later</source>
        <translation>سأعيد تشغيل الكمبيوتر لاحقًا</translation>
    </message>
    <message>
        <source>Click Finish to start a wizard, which will guide you to make the most of your new application in a few easy steps.</source>
        <translation>انقر فوق إنهاء لبدء معالج يرشدك في بضع خطوات سهلة إلى الاستفادة القصوى من تطبيقك الجديد.</translation>
    </message>
    <message>
        <source>%1 repaired</source>
        <comment>%1 = Name of the product</comment>
        <translation>تم إصلاح %1</translation>
    </message>
    <message>
        <source>%1 has been successfully repaired.</source>
        <comment>%1 = Name of the product</comment>
        <translation>تم إصلاح %1 بنجاح.</translation>
    </message>
    <message>
        <source>%1 has been successfully repaired. Click Finish to finish the repair.</source>
        <comment>%1 = Name of the product</comment>
        <translation>تم إصلاح %1 بنجاح. انقر فوق إنهاء لإنهاء الإصلاح.</translation>
    </message>
    <message>
        <source>%1 not repaired</source>
        <comment>%1 = Name of the product</comment>
        <translation>لم يتم إصلاح %1</translation>
    </message>
    <message>
        <source>%1 repair was cancelled. Click Back to go to the maintenance menu and complete the repair.</source>
        <comment>%1 = Name of the product</comment>
        <translation>تم إلغاء إصلاح %1. انقر فوق رجوع للانتقال إلى قائمة الصيانة وإكمال الإصلاح.</translation>
    </message>
    <message>
        <source>%1 repair failed. Click Back to go to the maintenance menu and complete the repair.</source>
        <comment>%1 = Name of the product</comment>
        <translation>فشل إصلاح %1. انقر فوق رجوع للانتقال إلى قائمة الصيانة وإكمال الإصلاح.</translation>
    </message>
    <message>
        <source>Click Cancel to exit without completing the repair.</source>
        <translation>انقر فوق إلغاء للخروج دون إكمال الإصلاح.</translation>
    </message>
    <message>
        <source>%1 uninstalled</source>
        <comment>%1 = Name of the product</comment>
        <translation>تم إلغاء تثبيت %1</translation>
    </message>
    <message>
        <source>%1 has been successfully uninstalled. Click Finish to finish the uninstallation.</source>
        <comment>%1 = Name of the product</comment>
        <translation>تم إلغاء تثبيت %1 بنجاح. انقر فوق إنهاء لإنهاء إلغاء التثبيت.</translation>
    </message>
    <message>
        <source>%1 not uninstalled</source>
        <comment>%1 = Name of the product</comment>
        <translation>لم يتم إلغاء تثبيت %1</translation>
    </message>
    <message>
        <source>%1 uninstallation was cancelled. Click Back to go to the maintenance menu and complete the uninstallation.</source>
        <comment>%1 = Name of the product</comment>
        <translation>تم إلغاء عملية إلغاء تثبيت %1. انقر فوق رجوع للانتقال إلى قائمة الصيانة وإكمال إلغاء التثبيت.</translation>
    </message>
    <message>
        <source>%1 uninstallation failed. Click Back to go to the maintenance menu to retry the uninstallation.</source>
        <comment>%1 = Name of the product</comment>
        <translation>فشل إلغاء تثبيت %1. انقر فوق رجوع للانتقال إلى قائمة الصيانة وإعادة محاولة إلغاء التثبيت.</translation>
    </message>
    <message>
        <source>Click Cancel to exit without completing the uninstallation.</source>
        <translation>انقر فوق إلغاء للخروج دون إكمال إلغاء التثبيت.</translation>
    </message>
    <message>
        <source>These parts are not installed: %1.</source>
        <comment>%1 = names of the parts, in a list</comment>
        <translation>هذه الأجزاء غير مثبتة: %1.</translation>
    </message>
    <message>
        <source>To complete %1, start the setup again and choose Repair; to remove it, choose Uninstall or start the setup with %2.</source>
        <comment>%1 = Name of the product, %2 = the switches of a removal without the window</comment>
        <translation>لإكمال %1، شغّل برنامج التثبيت مرة أخرى واختر إصلاح؛ ولإزالته، اختر إلغاء التثبيت أو شغّله باستخدام &#x200e;%2.</translation>
    </message>
    <message>
        <source>Start the setup again: Repair completes %1, Uninstall removes it.</source>
        <comment>%1 = Name of the product</comment>
        <translation>شغّل برنامج التثبيت مرة أخرى: إصلاح يكمل %1، وإلغاء التثبيت يزيله.</translation>
    </message>
    <message>
        <source>%1 repair was cancelled.</source>
        <comment>%1 = Name of the product</comment>
        <translation>تم إلغاء إصلاح %1.</translation>
    </message>
    <message>
        <source>%1 repair failed.</source>
        <comment>%1 = Name of the product</comment>
        <translation>فشل إصلاح %1.</translation>
    </message>
    <message>
        <source>These parts were repaired: %1.</source>
        <comment>%1 = names of the repaired parts, in a list</comment>
        <translation>تم إصلاح هذه الأجزاء: %1.</translation>
    </message>
    <message>
        <source>%1 could not be repaired.</source>
        <comment>%1 = Name of the part that failed</comment>
        <translation>تعذر إصلاح %1.</translation>
    </message>
    <message>
        <source>%1 not completely repaired</source>
        <comment>%1 = Name of the product</comment>
        <translation>لم يتم إصلاح %1 بالكامل</translation>
    </message>
    <message>
        <source>Click Back to go to the maintenance menu and complete the repair.</source>
        <translation>انقر فوق رجوع للانتقال إلى قائمة الصيانة وإكمال الإصلاح.</translation>
    </message>
    <message>
        <source>Click Back to go to the maintenance menu and complete the uninstallation.</source>
        <translation>انقر فوق رجوع للانتقال إلى قائمة الصيانة وإكمال إلغاء التثبيت.</translation>
    </message>
    <message>
        <source>%1 not completely installed</source>
        <comment>%1 = Name of the product</comment>
        <translation>لم يتم تثبيت %1 بالكامل</translation>
    </message>
    <message>
        <source>%1 could not be installed.</source>
        <comment>%1 = Name of the part that failed</comment>
        <translation>تعذر تثبيت %1.</translation>
    </message>
    <message>
        <source>%1 not completely uninstalled</source>
        <comment>%1 = Name of the product</comment>
        <translation>لم يتم إلغاء تثبيت %1 بالكامل</translation>
    </message>
    <message>
        <source>Click Back to go to the maintenance menu to retry the uninstallation.</source>
        <translation>انقر فوق رجوع للانتقال إلى قائمة الصيانة وإعادة محاولة إلغاء التثبيت.</translation>
    </message>
    <message>
        <source>The installation language could not be stored.</source>
        <translation>تعذر حفظ لغة التثبيت.</translation>
    </message>
    <message>
        <source>, </source>
        <comment>separator between the names of a list</comment>
        <translation>، </translation>
    </message>
    <message>
        <source>These add-ons stay installed too, as removing the suite keeps them: %1.</source>
        <comment>%1 = names of the add-ons, in a list</comment>
        <translation>تبقى هذه الإضافات مثبتة أيضًا، لأن إزالة الحزمة تُبقي عليها: %1.</translation>
    </message>
    <message>
        <source>To store it, uninstall %1 and install it again.</source>
        <comment>%1 = Name of the product</comment>
        <translation>لحفظها، ألغِ تثبيت %1 ثم ثبّته مرة أخرى.</translation>
    </message>
    <message>
        <source>%1 installation was cancelled.</source>
        <comment>%1 = Name of the product</comment>
        <translation>تم إلغاء عملية تثبيت %1.</translation>
    </message>
    <message>
        <source>%1 uninstallation was cancelled.</source>
        <comment>%1 = Name of the product</comment>
        <translation>تم إلغاء عملية إلغاء تثبيت %1.</translation>
    </message>
    <message>
        <source>%1 was not completely installed.</source>
        <comment>%1 = Name of the product</comment>
        <translation>لم يتم تثبيت %1 بالكامل.</translation>
    </message>
    <message>
        <source>%1 was not completely uninstalled.</source>
        <comment>%1 = Name of the product</comment>
        <translation>لم يتم إلغاء تثبيت %1 بالكامل.</translation>
    </message>
    <message>
        <source>%1 was not uninstalled.</source>
        <comment>%1 = Name of the product</comment>
        <translation>لم يتم إلغاء تثبيت %1.</translation>
    </message>
    <message>
        <source>These parts stay installed on your computer: %1.</source>
        <comment>%1 = names of the installed parts, in a list</comment>
        <translation>تبقى هذه الأجزاء مثبتة على جهاز الكمبيوتر: %1.</translation>
    </message>
    <message>
        <source>These parts were removed: %1.</source>
        <comment>%1 = names of the removed parts, in a list</comment>
        <translation>تمت إزالة هذه الأجزاء: %1.</translation>
    </message>
    <message>
        <source>Nothing was installed.</source>
        <translation>لم يتم تثبيت أي شيء.</translation>
    </message>
    <message>
        <source>Nothing was removed.</source>
        <translation>لم تتم إزالة أي شيء.</translation>
    </message>
    <message>
        <source>Nothing was repaired.</source>
        <translation>لم يتم إصلاح أي شيء.</translation>
    </message>
    <message>
        <source>To remove %1, start the setup again and choose Uninstall, or start it with %2.</source>
        <comment>%1 = Name of the product, %2 = the switches of a removal without the window</comment>
        <translation>لإزالة %1، شغّل برنامج التثبيت مرة أخرى واختر إلغاء التثبيت، أو شغّله باستخدام &#x200e;%2.</translation>
    </message>
    <message>
        <source>Installation operation failed.</source>
        <translation>فشلت عملية التثبيت.</translation>
    </message>
</context>
<context>
    <name>CRootRefusals</name>
    <message>
        <source>The system root %1 cannot be made: %2</source>
        <comment>%1 = the folder of the system root; %2 = what keeps it from being made, a sentence of its own</comment>
        <translation>لا يمكن إنشاء المجلد الجذر للنظام %1: %2</translation>
    </message>
    <message>
        <source>The system cannot give its program files folder: %1</source>
        <comment>%1 = what stands in its way, a sentence</comment>
        <translation>لا يستطيع النظام توفير مجلد البرامج الخاص به: %1</translation>
    </message>
    <message>
        <source>The system cannot give its common application data folder: %1</source>
        <comment>%1 = what stands in its way, a sentence</comment>
        <translation>لا يستطيع النظام توفير مجلد بيانات التطبيقات المشتركة الخاص به: %1</translation>
    </message>
    <message>
        <source>The system cannot give its temporary folder: %1</source>
        <comment>%1 = what stands in its way, a sentence</comment>
        <translation>لا يستطيع النظام توفير المجلد المؤقت الخاص به: %1</translation>
    </message>
    <message>
        <source>%1 %2; %3.</source>
        <comment>The form of every refusal: %1 = a file or folder; %2 = what is wrong with it; %3 = what to do about it</comment>
        <translation>%1 %2؛ %3.</translation>
    </message>
    <message>
        <source>a plain file</source>
        <translation>ملف عادي</translation>
    </message>
    <message>
        <source>a folder</source>
        <translation>مجلد</translation>
    </message>
    <message>
        <source>a fifo</source>
        <translation>أنبوب FIFO</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>مقبس</translation>
    </message>
    <message>
        <source>a device</source>
        <translation>جهاز</translation>
    </message>
    <message>
        <source>a symbolic link</source>
        <translation>رابط رمزي</translation>
    </message>
    <message>
        <source>of an unknown kind</source>
        <translation>من نوع غير معروف</translation>
    </message>
    <message>
        <source>the next run makes the folder</source>
        <translation>ستنشئ عملية التشغيل التالية المجلد</translation>
    </message>
    <message>
        <source>this user cannot make the folder in %1: %2; make it there, or give this user the right to write to %1</source>
        <comment>%1 = the folder that holds it; %2 = the system's error text</comment>
        <translation>لا يستطيع هذا المستخدم إنشاء المجلد في %1: %2؛ أنشئه هناك، أو امنح هذا المستخدم حق الكتابة في %1</translation>
    </message>
    <message>
        <source>cannot be read by this user</source>
        <translation>لا يمكن لهذا المستخدم قراءته</translation>
    </message>
    <message>
        <source>cannot be written by this user</source>
        <translation>لا يمكن لهذا المستخدم الكتابة فيه</translation>
    </message>
    <message>
        <source>cannot be searched by this user</source>
        <translation>لا يمكن لهذا المستخدم البحث فيه</translation>
    </message>
    <message>
        <source>cannot be read or written by this user</source>
        <translation>لا يمكن لهذا المستخدم قراءته أو الكتابة فيه</translation>
    </message>
    <message>
        <source>cannot be read or searched by this user</source>
        <translation>لا يمكن لهذا المستخدم قراءته أو البحث فيه</translation>
    </message>
    <message>
        <source>cannot be written or searched by this user</source>
        <translation>لا يمكن لهذا المستخدم الكتابة فيه أو البحث فيه</translation>
    </message>
    <message>
        <source>cannot be read, written or searched by this user</source>
        <translation>لا يمكن لهذا المستخدم قراءته أو الكتابة فيه أو البحث فيه</translation>
    </message>
    <message>
        <source>give this user the right to read it</source>
        <translation>امنح هذا المستخدم حق قراءته</translation>
    </message>
    <message>
        <source>give this user the right to write it</source>
        <translation>امنح هذا المستخدم حق الكتابة فيه</translation>
    </message>
    <message>
        <source>give this user the right to search it</source>
        <translation>امنح هذا المستخدم حق البحث فيه</translation>
    </message>
    <message>
        <source>give this user the right to read and write it</source>
        <translation>امنح هذا المستخدم حق قراءته والكتابة فيه</translation>
    </message>
    <message>
        <source>give this user the right to read and search it</source>
        <translation>امنح هذا المستخدم حق قراءته والبحث فيه</translation>
    </message>
    <message>
        <source>give this user the right to write and search it</source>
        <translation>امنح هذا المستخدم حق الكتابة فيه والبحث فيه</translation>
    </message>
    <message>
        <source>give this user the right to read, write and search it</source>
        <translation>امنح هذا المستخدم حق قراءته والكتابة فيه والبحث فيه</translation>
    </message>
    <message>
        <source>%1 (mode %2)</source>
        <comment>%1 = what this user cannot do; %2 = the entry's mode in octal, as 0555</comment>
        <translation>%1 (الوضع %2)</translation>
    </message>
    <message>
        <source>INSTALLER_SYSROOT names a folder whose name is not valid text in the system's encoding; give the system root a folder whose name is.</source>
        <translation>يشير INSTALLER_SYSROOT إلى مجلد اسمه ليس نصًا صالحًا في ترميز النظام؛ اختر للمجلد الجذر للنظام مجلدًا اسمه نص صالح.</translation>
    </message>
    <message>
        <source>lies on a file system mounted read-only</source>
        <translation>يقع على نظام ملفات مُركَّب للقراءة فقط</translation>
    </message>
    <message>
        <source>lies on a file system mounted read-only at %1</source>
        <comment>%1 = the folder it is mounted at</comment>
        <translation>يقع على نظام ملفات مُركَّب للقراءة فقط في %1</translation>
    </message>
    <message>
        <source>mount it for writing</source>
        <translation>ركّبه للكتابة</translation>
    </message>
    <message>
        <source>lies on a disk that is full (%1)</source>
        <comment>%1 = the system's error text</comment>
        <translation>يقع على قرص ممتلئ (%1)</translation>
    </message>
    <message>
        <source>free space on it</source>
        <translation>حرّر مساحة عليه</translation>
    </message>
    <message>
        <source>is %1, not a folder</source>
        <comment>%1 = a plain file, a fifo, ...</comment>
        <translation>هو %1، وليس مجلدًا</translation>
    </message>
    <message>
        <source>remove it (%1)</source>
        <comment>%1 = what becomes of the folder then</comment>
        <translation>أزله (%1)</translation>
    </message>
    <message>
        <source>is %1, not a plain file</source>
        <comment>%1 = a folder, a fifo, ...</comment>
        <translation>هو %1، وليس ملفًا عاديًا</translation>
    </message>
    <message>
        <source>remove it (the next run makes the file)</source>
        <translation>أزله (ستنشئ عملية التشغيل التالية الملف)</translation>
    </message>
    <message>
        <source>remove it</source>
        <translation>أزله</translation>
    </message>
    <message>
        <source>is a symbolic link, and the root's own folders are never reached through one</source>
        <translation>هو رابط رمزي، ولا يُوصَل أبدًا إلى مجلدات الجذر الخاصة عبر رابط</translation>
    </message>
    <message>
        <source>is a symbolic link to %1, and the root's own folders are never reached through one</source>
        <comment>%1 = where the link leads</comment>
        <translation>هو رابط رمزي إلى %1، ولا يُوصَل أبدًا إلى مجلدات الجذر الخاصة عبر رابط</translation>
    </message>
    <message>
        <source>%1 does not exist (%2).</source>
        <comment>%1 = a folder; %2 = what becomes of it</comment>
        <translation>%1 غير موجود (%2).</translation>
    </message>
    <message>
        <source>is a symbolic link that leads round in a loop</source>
        <translation>هو رابط رمزي يدور في حلقة</translation>
    </message>
    <message>
        <source>remove it, or name another system root</source>
        <translation>أزله، أو حدّد مجلدًا جذرًا آخر للنظام</translation>
    </message>
    <message>
        <source>has a name longer than the %1 bytes a name may have</source>
        <translation>له اسم أطول من %1 بايت، وهو أقصى طول مسموح به للاسم</translation>
    </message>
    <message>
        <source>name another system root, with shorter names</source>
        <translation>حدّد مجلدًا جذرًا آخر للنظام بأسماء أقصر</translation>
    </message>
    <message>
        <source>is longer than the %1 bytes a path may have</source>
        <translation>أطول من %1 بايت، وهو أقصى طول مسموح به للمسار</translation>
    </message>
    <message>
        <source>name another system root, with a shorter path</source>
        <translation>حدّد مجلدًا جذرًا آخر للنظام بمسار أقصر</translation>
    </message>
    <message>
        <source>cannot be made or opened: %1</source>
        <comment>%1 = the system's error text</comment>
        <translation>لا يمكن إنشاؤه أو فتحه: %1</translation>
    </message>
    <message>
        <source>make the folder, or name another system root</source>
        <translation>أنشئ المجلد، أو حدّد مجلدًا جذرًا آخر للنظام</translation>
    </message>
    <message>
        <source>%1 cannot be opened: %2.</source>
        <comment>%1 = a file or folder; %2 = the system's error text</comment>
        <translation>لا يمكن فتح %1: %2.</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2.</source>
        <comment>%1 = a file or folder; %2 = the system's error text</comment>
        <translation>لا يمكن قراءة %1: %2.</translation>
    </message>
    <message>
        <source>%1 cannot be locked: %2.</source>
        <comment>%1 = a file; %2 = the system's error text</comment>
        <translation>لا يمكن قفل %1: %2.</translation>
    </message>
    <message>
        <source>%1 cannot be looked at: %2.</source>
        <comment>%1 = a file or folder; %2 = the system's error text</comment>
        <translation>لا يمكن فحص %1: %2.</translation>
    </message>
    <message>
        <source>%1 is a symbolic link; remove it, or put a file in its place.</source>
        <translation>%1 رابط رمزي؛ أزله، أو ضع ملفًا مكانه.</translation>
    </message>
    <message>
        <source>%1 is a folder; remove it, or put a file in its place.</source>
        <translation>%1 مجلد؛ أزله، أو ضع ملفًا مكانه.</translation>
    </message>
    <message>
        <source>%1 is not a plain file (a fifo, a socket or a device); remove it, or put a file in its place.</source>
        <translation>%1 ليس ملفًا عاديًا (أنبوب FIFO أو مقبس أو جهاز)؛ أزله، أو ضع ملفًا مكانه.</translation>
    </message>
    <message>
        <source>%1 holds %2 bytes, more than the %3 MiB an ini file of the system root may hold; remove it, or put a smaller file in its place.</source>
        <comment>%1 = the file; %2 = its size; %3 = the most it may hold</comment>
        <translation>يحتوي %1 على %2 بايت، أكثر من %3 ميبيبايت المسموح بها لملف ini في المجلد الجذر للنظام؛ أزله، أو ضع ملفًا أصغر مكانه.</translation>
    </message>
    <message>
        <source>The system keeps no folder %1.</source>
        <comment>%1 = the number of a system folder</comment>
        <translation>لا يحتفظ النظام بمجلد %1.</translation>
    </message>
</context>
<context>
    <name>CInstallationController</name>
    <message>
        <source>is a symbolic link to %1, which is no folder</source>
        <comment>%1 = where the link leads</comment>
        <translation>هو رابط رمزي إلى %1، وهو ليس مجلدًا</translation>
    </message>
    <message>
        <source>belongs to another user (user id %1)</source>
        <comment>%1 = the number of the user</comment>
        <translation>يخص مستخدمًا آخر (معرّف المستخدم %1)</translation>
    </message>
    <message>
        <source>may be written by other users (mode %1)</source>
        <comment>%1 = the folder's mode in octal, as 0777</comment>
        <translation>يمكن للمستخدمين الآخرين الكتابة فيه (الوضع %1)</translation>
    </message>
    <message>
        <source>%1 %2, and the cache holds programs that run with administrator rights: it must be this user's alone; %3.</source>
        <comment>%1 = the folder of the cache; %2 = whose it is, or who may write to it; %3 = remove it, and what becomes of it then</comment>
        <translation>%1 %2، وذاكرة التخزين المؤقت تحتوي على برامج تعمل بحقوق المسؤول: يجب أن تكون لهذا المستخدم وحده؛ %3.</translation>
    </message>
    <message>
        <source>%1 cannot be written by this user (%2), and Windows Installer makes %3 there for the files it sets aside while it works; give this user the right to write to %1.</source>
        <comment>%1 = the top folder of the drive; %2 = the system's error text; %3 = the folder Windows Installer makes</comment>
        <translation>لا يستطيع هذا المستخدم الكتابة في %1 (%2)، ويُنشئ Windows Installer هناك %3 للملفات التي يضعها جانبًا أثناء عمله؛ امنح هذا المستخدم حق الكتابة في %1.</translation>
    </message>
    <message>
        <source>The system cannot give its program files folder.</source>
        <translation>لا يستطيع النظام توفير مجلد البرامج الخاص به.</translation>
    </message>
    <message>
        <source>The system cannot give its common application data folder.</source>
        <translation>لا يستطيع النظام توفير مجلد بيانات التطبيقات المشتركة الخاص به.</translation>
    </message>
    <message>
        <source>%1 (reached as %2)</source>
        <comment>%1 = the folder named; %2 = where the system reaches it</comment>
        <translation>%1 (يتم الوصول إليه كـ %2)</translation>
    </message>
    <message>
        <source>%1 lies in the system root %2, outside its drive: the root's own folders hold only its own files. Name a folder outside the root, or in its drive.</source>
        <comment>%1 = the folder named for the unpack; %2 = the folder of the system root</comment>
        <translation>يقع %1 في جذر النظام %2، خارج محرك الأقراص الخاص به: مجلدات الجذر الخاصة لا تحتوي إلا على ملفاته الخاصة. اختر مجلدًا خارج الجذر أو داخل محرك الأقراص الخاص به.</translation>
    </message>
    <message>
        <source>%1 cannot be made: %2.</source>
        <comment>%1 = a folder; %2 = the system's error text</comment>
        <translation>لا يمكن إنشاء %1: %2.</translation>
    </message>
    <message>
        <source>%1 (%2 is a link that leads out of the drive); remove the link (%3).</source>
        <comment>%1 = Windows Installer's text, which names the folder; %2 = the link; %3 = what becomes of the folder then</comment>
        <translation>%1 (%2 رابط يؤدي إلى خارج محرك الأقراص)؛ أزل الرابط (%3).</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <comment>%1 = a file; %2 = what stands in its way, a sentence</comment>
        <translation>لا يمكن كتابة %1: %2</translation>
    </message>
    <message>
        <source>%1 cannot be written.</source>
        <comment>%1 = a file</comment>
        <translation>لا يمكن كتابة %1.</translation>
    </message>
    <message>
        <source>%1 was not read: it holds more than %2 bytes, the most %3 may hold.</source>
        <comment>%1 = the file; %2 = a number; %3 = the kind of file, as "a configuration file"</comment>
        <translation>لم تتم قراءة %1: فهو يحتوي على أكثر من %2 بايت، وهو الحد الأقصى المسموح به لـ%3.</translation>
    </message>
    <message>
        <source>a teaser text file</source>
        <translation>ملف نص إعلان ترويجي</translation>
    </message>
    <message>
        <source>a teaser picture</source>
        <translation>صورة إعلان ترويجي</translation>
    </message>
    <message>
        <source>%1 %2 is installed, not the version %3 this setup removes; nothing was removed.</source>
        <comment>%1 = the name of the installed product, %2 = its version, %3 = the version of this setup</comment>
        <translation>%1 %2 مثبت، وليس الإصدار %3 الذي يزيله برنامج التثبيت هذا؛ لم تتم إزالة أي شيء.</translation>
    </message>
    <message>
        <source>The file at %1 is not the download that was checked; it was not installed, and neither was anything else.</source>
        <comment>%1 = the file</comment>
        <translation>الملف الموجود في %1 ليس التنزيل الذي تم فحصه؛ لم يتم تثبيته، ولم يتم تثبيت أي شيء آخر.</translation>
    </message>
    <message>
        <source>The downloaded file %1 cannot take its place at %2 (%3).</source>
        <comment>%1 = the downloaded file, %2 = the file it replaces, %3 = the system's error text</comment>
        <translation>لا يمكن للملف الذي تم تنزيله %1 أن يأخذ مكانه في %2 (%3).</translation>
    </message>
    <message>
        <source>The cached configuration %1 cannot be rewritten to name the downloaded packages (%2); nothing was installed.</source>
        <comment>%1 = the configuration file, %2 = the system's error text</comment>
        <translation>لا يمكن إعادة كتابة التكوين المخزن مؤقتًا %1 ليذكر الحزم التي تم تنزيلها (%2)؛ لم يتم تثبيت أي شيء.</translation>
    </message>
    <message>
        <source>The downloaded file %1 that a run ended early left set aside cannot be put back at %2 (%3).</source>
        <comment>%1 = the file set aside, %2 = its place, %3 = the system's error text</comment>
        <translation>لا يمكن إعادة الملف الذي تم تنزيله %1، الذي وضعه تشغيل انتهى مبكرًا جانبًا، إلى %2 (%3).</translation>
    </message>
    <message>
        <source>nothing of it was installed</source>
        <translation>لم يتم تثبيت أي شيء منها</translation>
    </message>
    <message>
        <source>nothing was repaired from it</source>
        <translation>لم يتم إصلاح أي شيء منها</translation>
    </message>
    <message>
        <source>The file at %1 changed since it was checked: its bytes are not the ones whose signature was checked; it was not installed, and neither was anything else.</source>
        <comment>%1 = the file</comment>
        <translation>تغيّر الملف في %1 منذ فحصه: بايتاته ليست التي تم فحص توقيعها؛ لم يتم تثبيته، ولا أي شيء آخر.</translation>
    </message>
    <message>
        <source>The package %1 changed since it was downloaded: it does not bear the maker's signature; %2.</source>
        <comment>%1 = the package file; %2 = what became of it (nothing of it was installed)</comment>
        <translation>تغيّرت الحزمة %1 منذ تنزيلها: لا تحمل توقيع الشركة المصنِّعة؛ %2.</translation>
    </message>
    <message>
        <source>The record %1 of the downloaded packages&apos; checked bytes cannot be written (%2); nothing was installed.</source>
        <comment>%1 = the record&apos;s file, %2 = the system&apos;s error text</comment>
        <translation>لا يمكن كتابة السجل %1 للبايتات المفحوصة للحزم التي تم تنزيلها (%2)؛ لم يتم تثبيت أي شيء.</translation>
    </message>
    <message>
        <source>The package %1 is not a download whose bytes were checked: %2 records none of it; %3.</source>
        <comment>%1 = the package file; %2 = the cache&apos;s record of the checked downloads; %3 = what became of it (nothing was repaired from it)</comment>
        <translation>الحزمة %1 ليست تنزيلًا تم فحص بايتاته: لا يسجّل %2 شيئًا منها؛ %3.</translation>
    </message>
    <message>
        <source>The package %1 is not the download that was checked: its bytes are not the ones %2 records; %3.</source>
        <comment>%1 = the package file; %2 = the cache&apos;s record of the checked downloads; %3 = what became of it (nothing was repaired from it)</comment>
        <translation>الحزمة %1 ليست التنزيل الذي تم فحصه: بايتاتها ليست التي يسجّلها %2؛ %3.</translation>
    </message>
    <message>
        <source>a record of downloads</source>
        <translation>سجل التنزيلات</translation>
    </message>
    <message>
        <source>The package %1 is not the package this run unpacked, nor a download whose bytes were checked: %2 records none of it; %3.</source>
        <comment>%1 = the package file; %2 = the cache&apos;s record of the checked downloads; %3 = what became of it (nothing was repaired from it)</comment>
        <translation>الحزمة %1 ليست الحزمة التي فكّها هذا التشغيل، ولا تنزيلًا تم فحص بايتاته: لا يسجّل %2 شيئًا منها؛ %3.</translation>
    </message>
    <message>
        <source>The package %1 cannot be read (%2); %3.</source>
        <comment>%1 = the package file; %2 = the system's error text; %3 = what became of it</comment>
        <translation>لا يمكن قراءة الحزمة %1 (%2)؛ %3.</translation>
    </message>
</context>
<context>
    <name>CUnpacker</name>
    <message>
        <source>a configuration file</source>
        <translation>ملف تكوين</translation>
    </message>
    <message>
        <source>payload entry %1</source>
        <comment>%1 = the entry's name</comment>
        <translation>عنصر الحمولة %1</translation>
    </message>
    <message>
        <source>The program cannot tell its own file: it was moved, removed or replaced since it started. Start the setup program again.</source>
        <translation>لا يستطيع البرنامج تحديد ملفه الخاص: تم نقله أو إزالته أو استبداله منذ بدء تشغيله. شغّل برنامج التثبيت مرة أخرى.</translation>
    </message>
    <message>
        <source>%1, the program's own file, cannot be opened: %2.</source>
        <comment>%1 = the program's file; %2 = the system's error text</comment>
        <translation>لا يمكن فتح %1، ملف البرنامج الخاص: %2.</translation>
    </message>
    <message>
        <source>%1 is not the program that runs: it was replaced since the program started. Start the setup program again.</source>
        <comment>%1 = the program's file</comment>
        <translation>%1 ليس البرنامج قيد التشغيل: تم استبداله منذ بدء تشغيل البرنامج. شغّل برنامج التثبيت مرة أخرى.</translation>
    </message>
</context>
<context>
    <name>CInstallationPackageHandler</name>
    <message>
        <source>cannot be opened (%1)</source>
        <comment>%1 = the system's error text</comment>
        <translation>لا يمكن فتحها (%1)</translation>
    </message>
    <message>
        <source>is not a Windows Installer package (error %1)</source>
        <comment>%1 = the error code</comment>
        <translation>ليست حزمة Windows Installer (الخطأ %1)</translation>
    </message>
    <message>
        <source>is not a Windows Installer package of %1 (error %2)</source>
        <comment>%1 = the name of the product the configuration names, and its version; %2 = the error code</comment>
        <translation>ليست حزمة Windows Installer لـ %1 (الخطأ %2)</translation>
    </message>
    <message>
        <source>is %1, not the product the configuration names</source>
        <comment>%1 = the name of the package&apos;s product and its version</comment>
        <translation>هي %1، وليست المنتج الذي يذكره التكوين</translation>
    </message>
    <message>
        <source>is %1, not %2 as the configuration names</source>
        <comment>%1 = the name of the package&apos;s product and its version; %2 = the name of the product the configuration names, and its version</comment>
        <translation>هي %1، وليست %2 الذي يذكره التكوين</translation>
    </message>
    <message>
        <source>is not the download whose signature was checked: another file took its name</source>
        <translation>ليست التنزيل الذي تم فحص توقيعه: أخذ ملف آخر اسمه</translation>
    </message>
    <message>
        <source>The package %1 %2; %3.</source>
        <comment>%1 = the package file; %2 = what is wrong with it; %3 = what became of it (nothing of it was installed)</comment>
        <translation>الحزمة %1 %2؛ %3.</translation>
    </message>
    <message>
        <source>nothing of it was installed</source>
        <translation>لم يتم تثبيت أي شيء منها</translation>
    </message>
    <message>
        <source>nothing was repaired from it</source>
        <translation>لم يتم إصلاح أي شيء منها</translation>
    </message>
    <message>
        <source>cannot be read (%1)</source>
        <comment>%1 = the system's error text</comment>
        <translation>لا يمكن قراءتها (%1)</translation>
    </message>
    <message>
        <source>holds more than %1 bytes, the most that is read of a package</source>
        <comment>%1 = the largest size of a package, in bytes</comment>
        <translation>تحتوي على أكثر من %1 بايت، وهو أقصى ما يُقرأ من حزمة</translation>
    </message>
    <message>
        <source>changed since it was checked: its bytes are not the ones that were checked</source>
        <translation>تغيّرت منذ فحصها: بايتاتها ليست التي تم فحصها</translation>
    </message>
    <message>
        <source>The transform %1 %2; nothing of the package %3 was installed.</source>
        <comment>%1 = the transform file; %2 = what is wrong with it; %3 = the package file</comment>
        <translation>التحويل %1 %2؛ لم يتم تثبيت أي شيء من الحزمة %3.</translation>
    </message>
    <message>
        <source>The cabinet %1 of the package %2 %3; %4.</source>
        <comment>%1 = the cabinet file; %2 = the package file; %3 = what is wrong with the cabinet; %4 = what became of the package (nothing of it was installed)</comment>
        <translation>ملف CAB %1 من الحزمة %2 %3؛ %4.</translation>
    </message>
    <message>
        <source>was not checked: this run did not unpack it beside the package</source>
        <translation>لم يتم فحصه: لم يفكّ هذا التشغيل ضغطه بجانب الحزمة</translation>
    </message>
</context>
<context>
    <name>CWebUpdateCore</name>
    <message>
        <source>a teaser list</source>
        <translation>قائمة إعلانات ترويجية</translation>
    </message>
</context>
<context>
    <name>CResourceHandler</name>
    <message>
        <source>a teaser picture</source>
        <translation>صورة إعلان ترويجي</translation>
    </message>
</context>
<context>
    <name>Button tooltip</name>
    <message>
        <source>Remove</source>
        <comment>Tooltip for a button that removes the selected list item.</comment>
        <translation>إزالة</translation>
    </message>
    <message>
        <source>Clear</source>
        <comment>Tooltip of the filter clear button.</comment>
        <translation>مسح</translation>
    </message>
</context>
</TS>
