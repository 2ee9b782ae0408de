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

// USB Device "bad"

static USB_CONST unsigned char bad_data[] = {
	18, 1,			// 18 byte device descriptor 
	0x00, 0x00,		// USB version
	0x00,0x00,0x00,		// class,subclass,protocol
	2048,			// max packet size
	0x00, 0x00,		// Vendor ID: 0x0/0
	0x00, 0x00,		// Product ID: 0x0/0
	0x00, 0x00,		// Product release: 0x0/0
	0,			// manufacturer: ""
	0,			// product: ""
	3,			// Custom serial
	1,			// number of configurations

	// Configuration 1

		9, 2,		// 9 byte configuration descriptor 
		0x22, 0x00,	// total size of conf/interface/endpoint descriptors = 34
		1,		// number of interfaces in this configuration
		1,		// configuration identifier
		1,		// configuration name: "c"
		0xC0,		// attributes: Wakeup=no; self powered
		0x32,		// power=100mA

		// Interface 0
			9, 4,		// 9 byte interface descriptor 
			0,		// interface identifier
			0,		// alternate identifier
			1,		// number of endpoints
			0x00,0x00,0x00,	// class,subclass,protocol
			2,		// interface name: "i"
			// Endpoint 0
				7, 5,		// 7 byte endpoint descriptor 
				0x00,		// Endpoint number (out)
				0x00,		// control
				0x01, 0x04,	// Max packet size 1025
				256,		// Latency/polling interval

			// Function descriptor
				9, 0x21,	// length and type
			0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 

	// string descriptor 0: language ids
	4, 3, 9, 4,
	// string descriptor 1: "c"
	4, 3, 99, 0, 
	// string descriptor 2: "i"
	4, 3, 105, 0, 

};
// sizeof table above should be 64

// Access tables for this device

static USB_CONST unsigned char * USB_CONST	bad_configurations[] =
{
	bad_data+18,
};

static USB_CONST unsigned short bad_conf_sizes[] =
{
	34,
};

static USB_CONST unsigned char * USB_CONST	bad_strings[] =
{
	bad_data+52,
	bad_data+56,
	bad_data+60,
	0,
};
USB_CONST USB_descriptor_table	bad_table =
{
	bad_data,
	bad_configurations,
	bad_strings,
	bad_conf_sizes,	1, 4,
};
