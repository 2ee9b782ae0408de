#ifndef USB_CONST
#define	USB_CONST	const
#endif


#include	<jrusb.h>

/* This structure is defined in jrusb.h, here for reference only

typedef struct
{
	USB_CONST unsigned char *				device,
							* USB_CONST *	configurations,
							* USB_CONST *	strings;
	USB_CONST unsigned short*				conf_sizes;
	unsigned char							conf_cnt, string_cnt;
}	USB_descriptor_table;
*/

// USB Device "small"

static USB_CONST unsigned char small_data[] = {
	18, 1,			// 18 byte device descriptor 
	0x00, 0x02,		// USB version
	0x00,0x00,0x00,		// class,subclass,protocol
	64,			// max packet size
	0xD8, 0x04,		// Vendor ID: 0x4D8/1240
	0x0A, 0x00,		// Product ID: 0xA/10
	0x00, 0x00,		// Product release: 0x0/0
	0,			// manufacturer: ""
	1,			// product: "Counter"
	4,			// Custom serial
	1,			// number of configurations

	// Configuration 1

		9, 2,		// 9 byte configuration descriptor 
		0x20, 0x00,	// total size of conf/interface/endpoint descriptors = 32
		1,		// number of interfaces in this configuration
		1,		// configuration identifier
		2,		// configuration name: "Default"
		0x80,		// attributes: Wakeup=no; bus powered
		0x19,		// power=50mA

		// Interface 0
			9, 4,		// 9 byte interface descriptor 
			0,		// interface identifier
			0,		// alternate identifier
			2,		// number of endpoints
			0x00,0x00,0x00,	// class,subclass,protocol
			3,		// interface name: "Data"
			// Endpoint 1
				7, 5,		// 7 byte endpoint descriptor 
				0x81,		// Endpoint number (in)
				0x02,		// bulk
				0x40, 0x00,	// Max packet size 64
				0,		// Latency/polling interval
			// Endpoint 1
				7, 5,		// 7 byte endpoint descriptor 
				0x01,		// Endpoint number (out)
				0x02,		// bulk
				0x40, 0x00,	// Max packet size 64
				0,		// Latency/polling interval
	// string descriptor 0: language ids
	4, 3, 9, 4,
	// string descriptor 1: "Counter"
	16, 3, 67, 0, 111, 0, 117, 0, 110, 0, 116, 0, 101, 0, 114, 0, 
	// string descriptor 2: "Default"
	16, 3, 68, 0, 101, 0, 102, 0, 97, 0, 117, 0, 108, 0, 116, 0, 
	// string descriptor 3: "Data"
	10, 3, 68, 0, 97, 0, 116, 0, 97, 0, 

};
// sizeof table above should be 96

// Access tables for this device

static USB_CONST unsigned char * USB_CONST	small_configurations[] =
{
	small_data+18,
};

static USB_CONST unsigned short small_conf_sizes[] =
{
	32,
};

static USB_CONST unsigned char * USB_CONST	small_strings[] =
{
	small_data+50,
	small_data+54,
	small_data+70,
	small_data+86,
	0,
};
USB_CONST USB_descriptor_table	small_table =
{
	small_data,
	small_configurations,
	small_strings,
	small_conf_sizes,	1, 5,
};
