#include <Omber/DataModel/DataModelTypeInfo.h>

using namespace Omber::DataModel;

OMBER_DEFINE_TYPE_INFO(ICaptureParam, "ICaptureParam", "{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}");
OMBER_DEFINE_TYPE_INFO(IConstCaptureParam, "IConstCaptureParam", "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}");
OMBER_DEFINE_TYPE_INFO(ICaptureCurve, "ICaptureCurve", "{AED469E0-03FF-49c1-B1C6-EE8EFB1A691B}");
OMBER_DEFINE_TYPE_INFO(IConstCaptureCurve, "IConstCaptureCurve", "{AAFF14E1-90D5-4e7b-96A5-FB6FE8A42F04}");
OMBER_DEFINE_TYPE_INFO(ICaptureSurface, "ICaptureSurface", "{98B642F9-935C-4f63-94FD-66A23E6E11B2}");
OMBER_DEFINE_TYPE_INFO(IConstCaptureSurface, "IConstCaptureSurface",
                       "{72BCFC64-1048-4321-BA13-3A56808BD2F3}");
OMBER_DEFINE_TYPE_INFO(ICaptureString, "ICaptureString", "{1D41C51D-D802-4836-BFC9-14D33EDE6974}");
OMBER_DEFINE_TYPE_INFO(IConstCaptureString, "IConstCaptureString", "{30196F3F-B5D5-4571-930A-83D3F0E32D16}");
OMBER_DEFINE_TYPE_INFO(ICaptureCustomProperty, "ICaptureCustomProperty",
                       "{D6F430BF-27F2-4412-95D9-BFCACAB3FDDD}");
OMBER_DEFINE_TYPE_INFO(IConstCaptureCustomProperty, "IConstCaptureCustomProperty",
                       "{3DBC9638-F75F-40c4-866D-74377031ECC8}");

OMBER_DEFINE_TYPE_INFO(ICaptureParamProxy, "ICaptureParamProxy", "{A8AA2B66-EB69-4C72-9AC9-37369F16311C}");
OMBER_DEFINE_TYPE_INFO(IConstCaptureParamProxy, "IConstCaptureParamProxy",
                       "{BAC12AE3-7DDA-424B-A108-5576161281A6}");
OMBER_DEFINE_TYPE_INFO(ICaptureCurveProxy, "ICaptureCurveProxy", "{7DA8231B-9D60-4743-AF67-5D5DF1D40180}");
OMBER_DEFINE_TYPE_INFO(IConstCaptureCurveProxy, "IConstCaptureCurveProxy",
                       "{C4A61C8A-65F0-4933-8949-A12FDCE557FD}");
OMBER_DEFINE_TYPE_INFO(ICaptureSurfaceProxy, "ICaptureSurfaceProxy",
                       "{2492DF0E-0252-4F8E-9EBA-88F489CF775E}");
OMBER_DEFINE_TYPE_INFO(IConstCaptureSurfaceProxy, "IConstCaptureSurfaceProxy",
                       "{91338A77-B291-40CF-8C1F-05E09722D0B5}");
OMBER_DEFINE_TYPE_INFO(ICaptureStringProxy, "ICaptureStringProxy", "{F1B8BEA2-6A67-4A55-8861-D6F8FC80CB85}");
OMBER_DEFINE_TYPE_INFO(IConstCaptureStringProxy, "IConstCaptureStringProxy",
                       "{38FB6757-9CDB-44F1-AAF0-873477AE0819}");
OMBER_DEFINE_TYPE_INFO(ICaptureCustomPropertyProxy, "ICaptureCustomPropertyProxy",
                       "{2224A92F-9E26-465A-910E-FEF1186B5FF1}");
OMBER_DEFINE_TYPE_INFO(IConstCaptureCustomPropertyProxy, "IConstCaptureCustomPropertyProxy",
                       "{EF6F657A-84DA-4B14-B207-16850C0956A4}");

OMBER_DEFINE_TYPE_INFO(IConstObjectInfo, "IConstObjectInfo", "{F72B56FD-F79E-4C90-9E81-D9C03EF13B48}");
OMBER_DEFINE_TYPE_INFO(Objects::IConstParamInfo, "IConstParamInfo", "{DFBF1DCC-A091-49ea-A2A0-6A347FDEB201}");
OMBER_DEFINE_TYPE_INFO(Objects::IConstAction, "IConstAction", "{4C631B07-8FDD-4987-9124-736B79C0F3E0}");
OMBER_DEFINE_TYPE_INFO(IConstObjectsGroup, "IConstObjectsGroup", "{0779F8E6-34E0-4DA5-9307-ECC37BE0FA8A}");
OMBER_DEFINE_TYPE_INFO(IObjectsGroup, "IObjectsGroup", "{12663D68-42B5-49C5-B0FD-980E2E9CC844}");
OMBER_DEFINE_TYPE_INFO(IConstCollection, "IConstCollection", "{678763D0-382C-4946-A1B9-5F13ACD72127}");
OMBER_DEFINE_TYPE_INFO(ICollection, "ICollection", "{933F7F5A-E9E7-41f1-BD26-D139A3175F33}");
OMBER_DEFINE_TYPE_INFO(Objects::IDynamicPropertyValueLoader, "IDynamicPropertyValueLoader",
                       "{B65A11D7-5588-436B-9418-4E0C965068B1}");
OMBER_DEFINE_TYPE_INFO(Objects::IDynamicPropertyValueSaver, "IDynamicPropertyValueSaver",
                       "{07868611-591A-4A07-8231-FCC096AFD03C}");
OMBER_DEFINE_TYPE_INFO(IFileLoader, "IFileLoader", "{8F8BF8FC-C260-4D18-9054-A725DBF8F679}");
OMBER_DEFINE_TYPE_INFO(IFileSaver, "IFileSaver", "{E706244D-E092-4670-BF22-3556D6B36683}");
